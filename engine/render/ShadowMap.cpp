/*
 * Owns a depth-only framebuffer and the program that fills it from the light's point of view. For
 * a frame, FocusAhead picks the ground to cover, FitLightView turns that into a light matrix, and
 * Begin, Draw for each mesh and End render the depth. The two fitting functions are static and
 * make no GL calls, so they work without a context. The resolution passed to FitLightView must be
 * that of the map, or the snapping no longer matches its texels.
 */
#include "engine/render/ShadowMap.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/GlShaders.h"

namespace Engine {

namespace {
// the light looks from this far behind the focus, and sees this deep: every arena fits
constexpr float kLightBackOff = 80;  ///< [Units: world units]
// With the back-off of 80, the far plane lies 120 units beyond the focus along the light.
constexpr float kLightDepth = 200;   ///< [Units: world units]
}  // namespace

ShadowMap::ShadowMap(int resolution) : resolution_(resolution) {
    program_ = GlShaders::BuildProgram(GlShaders::kShadowVertex, GlShaders::kShadowFragment);
    modelAt_ = glGetUniformLocation(program_, "uModel");
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution, resolution, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling returns the outcome of a depth comparison instead of the depth itself, so linear
    // filtering blends neighbouring outcomes into a soft edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    // There is no colour attachment, so colour output and reading are switched off before the
    // completeness check.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A constructor that throws never gets its destructor run, so the GL objects are deleted here
    // first.
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &texture_);
        glDeleteProgram(program_);
        throw std::runtime_error("shadow map framebuffer incomplete: " + std::to_string(status));
    }
}

ShadowMap::~ShadowMap() {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
    glDeleteProgram(program_);
}

// A distance of 36 gives a radius of 19.8 and a centre 16.2 ahead, reaching from 3.6 behind the
// camera to 36 in front. The height is dropped, and a camera looking straight down gets a square
// centred beneath it.
std::pair<Vec3, float> ShadowMap::FocusAhead(Vec3 position, Vec3 forward, float distance) {
    Vec3 flat(forward.x, 0, forward.z);
    const float length = glm::length(flat);
    flat = length > 1e-4f ? flat / length : Vec3(0);
    // the square reaches a little behind the camera (what it looks down on) and `distance` ahead
    const float radius = distance * 0.55f;
    return {Vec3(position.x, 0, position.z) + flat * (distance - radius), radius};
}

glm::mat4 ShadowMap::FitLightView(Vec3 lightDirection, Vec3 focus, float radius, int resolution) {
    const Vec3 dir = glm::normalize(lightDirection);
    // An up vector parallel to the view direction would leave lookAt without a sideways axis, so a
    // nearly vertical light uses z.
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const glm::mat4 rotation = glm::lookAt(Vec3(0), dir, up);
    // snap the focus to the texel grid of the light's view
    const float texel = 2 * radius / static_cast<float>(resolution);
    glm::vec4 inLight = rotation * glm::vec4(focus, 1);
    // With radius 32 and 1024 texels, a texel is 0.0625 units, and an x of 0.1 snaps to 0.0625.
    // Depth along the light is not snapped, as it does not shift the texel grid.
    inLight.x = std::floor(inLight.x / texel) * texel;
    inLight.y = std::floor(inLight.y / texel) * texel;
    const Vec3 snapped = Vec3(glm::inverse(rotation) * inLight);
    const glm::mat4 view = glm::lookAt(snapped - dir * kLightBackOff, snapped, up);
    return glm::ortho(-radius, radius, -radius, radius, 0.1f, kLightDepth) * view;
}

void ShadowMap::Begin(const glm::mat4& lightViewProjection) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, resolution_, resolution_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // thin pads and both faces of every wall shade the floor
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the light, more on steep slopes, so lit surfaces do not
    // shade themselves.
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(program_);
    glUniformMatrix4fv(glGetUniformLocation(program_, "uLightViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(lightViewProjection));
}

// Call between Begin and End: the matrix goes to whichever program is current. The indices must be
// 32-bit and come from the element buffer recorded in the vertex array.
void ShadowMap::Draw(const glm::mat4& model, uint32_t vao, int32_t indexCount) {
    glUniformMatrix4fv(modelAt_, 1, GL_FALSE, glm::value_ptr(model));
    glBindVertexArray(vao);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
}

// Depth testing, face culling and the current program stay as Begin set them, so the next pass has
// to choose its own.
void ShadowMap::End(int width, int height) {
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
}

}  // namespace Engine
