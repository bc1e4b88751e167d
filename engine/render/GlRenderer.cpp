/*
 * Draws a device's world with OpenGL in a fixed order: clear, sky, the sun's shadow map, solid
 * meshes, then blended sprites. RenderWorld drives the passes, and GatherMeshes first fills
 * drawList_, which the shadow and mesh passes both walk with a frustum test of their own.
 * DrawShadows leaves shadowMatrix_ and shadowRadius_ behind for DrawMeshes, so it has to come
 * before it. Meshes and textures are uploaded on first use and then found again by address.
 * Construction, drawing and destruction all need the GL context that owns these objects to be
 * current.
 */
#include "engine/render/GlRenderer.h"

// Must come before the GL headers: glext.h declares its function prototypes only when this is
// defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/Frustum.h"
#include "engine/render/GlShaders.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/ShadowMap.h"

namespace Engine {

namespace {
// Unit 0 stays free for ordinary binds such as the one in TextureId, which would otherwise
// displace the shadow map.
constexpr GLint kShadowUnit = 1;
// receivers look up the shadow map this many texels off their surface, against acne
constexpr float kShadowNormalOffsetTexels = 1.5f;
constexpr int kBillboardFloats = BillboardBatch::kFloatsPerVertex;

void SetVec3(GLint at, Vec3 v) { glUniform3fv(at, 1, glm::value_ptr(v)); }
}  // namespace

// Uniform locations of the lit program, looked up once because several are set again for each mesh
// drawn. They hold for this one linked program; a rebuilt program needs a new set. A uniform the
// GLSL compiler dropped has location -1, and setting it does nothing.
struct GlRenderer::LitUniforms {
    explicit LitUniforms(GLuint p)
        : model(glGetUniformLocation(p, "uModel")), viewProjection(glGetUniformLocation(p, "uViewProjection")),
          normalMatrix(glGetUniformLocation(p, "uNormalMatrix")), shadowMatrix(glGetUniformLocation(p, "uShadowMatrix")),
          shadowNormalOffset(glGetUniformLocation(p, "uShadowNormalOffset")), color(glGetUniformLocation(p, "uColor")),
          patternColor(glGetUniformLocation(p, "uPatternColor")), pattern(glGetUniformLocation(p, "uPattern")),
          patternScale(glGetUniformLocation(p, "uPatternScale")), scale(glGetUniformLocation(p, "uScale")),
          unlit(glGetUniformLocation(p, "uUnlit")), lightDirection(glGetUniformLocation(p, "uLightDirection")),
          lightColor(glGetUniformLocation(p, "uLightColor")), ambientSky(glGetUniformLocation(p, "uAmbientSky")),
          ambientGround(glGetUniformLocation(p, "uAmbientGround")), cameraPosition(glGetUniformLocation(p, "uCameraPosition")),
          fogColor(glGetUniformLocation(p, "uFogColor")), fog(glGetUniformLocation(p, "uFog")),
          occlusion(glGetUniformLocation(p, "uOcclusion")), shadows(glGetUniformLocation(p, "uShadows")),
          shadowMap(glGetUniformLocation(p, "uShadowMap")) {}
    GLint model, viewProjection, normalMatrix, shadowMatrix, shadowNormalOffset, color, patternColor, pattern,
        patternScale, scale, unlit, lightDirection, lightColor, ambientSky, ambientGround, cameraPosition, fogColor, fog,
        occlusion, shadows, shadowMap;
};

// Sets up programs and sprite buffers only. The shadow map waits for the first frame that needs
// it, so a device that cannot make one still gets a working renderer.
GlRenderer::GlRenderer(int shadowResolution) : shadowResolution_(shadowResolution) {
    litProgram_ = GlShaders::BuildProgram(GlShaders::kLitVertex, GlShaders::kLitFragment);
    lit_ = std::make_unique<LitUniforms>(litProgram_);
    billboardProgram_ = GlShaders::BuildProgram(GlShaders::kBillboardVertex, GlShaders::kBillboardFragment);
    skyProgram_ = GlShaders::BuildProgram(GlShaders::kSkyVertex, GlShaders::kSkyFragment);
    // The sky has no vertex data, but a core profile refuses to draw without a vertex array bound,
    // so it gets an empty one.
    glGenVertexArrays(1, &skyVao_);
    glGenVertexArrays(1, &billboardVao_);
    glGenBuffers(1, &billboardVbo_);
    glBindVertexArray(billboardVao_);
    glBindBuffer(GL_ARRAY_BUFFER, billboardVbo_);
    // 11 floats, 44 bytes: position at 0, colour at byte 12, and at byte 28 one vec4 of corner u,
    // v, shape and seed. It has to follow the order in which BillboardBatch::AddQuad writes them.
    const GLsizei stride = kBillboardFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    // The vertex array remembers the buffer bound at this call, so DrawBillboards can refill that
    // buffer each frame without describing it again.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(7 * sizeof(float)));
    glBindVertexArray(0);
}

GlRenderer::~GlRenderer() {
    for (auto& [mesh, gpu] : meshes_) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vbo);
        glDeleteBuffers(1, &gpu.ibo);
    }
    for (auto& [tex, gpu] : textures_) glDeleteTextures(1, &gpu.id);
    // Released here along with the other GL objects, while the context they all need is expected
    // to be current.
    shadowMap_.reset();
    glDeleteVertexArrays(1, &billboardVao_);
    glDeleteBuffers(1, &billboardVbo_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteProgram(litProgram_);
    glDeleteProgram(billboardProgram_);
    glDeleteProgram(skyProgram_);
}

// A mesh found in the cache is returned as it was first uploaded; later edits to its vertices or
// indices do not reach the GPU. GatherMeshes keeps pointers to the returned entries while it
// uploads further meshes, so meshes_ must be a container whose elements stay put when it grows, as
// in std::map and std::unordered_map.
const GlRenderer::GpuMesh& GlRenderer::Upload(const Mesh& mesh) {
    auto it = meshes_.find(&mesh);
    if (it != meshes_.end()) return it->second;
    GpuMesh gpu;
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ibo);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is part of the vertex array's state, so it must be made while
    // gpu.vao is bound, and must not be undone before the array itself is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    // Relies on the normal directly following the position in Vertex.
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(sizeof(Vec3)));
    glBindVertexArray(0);
    gpu.indexCount = static_cast<int32_t>(mesh.indices.size());
    // Measured from the mesh's origin, not its middle, because Frustum::WorldBounds centres the
    // sphere on the model's translation. An off-centre mesh gets a loose sphere, but not one that
    // is too small.
    for (const Vertex& v : mesh.vertices) gpu.radius = std::max(gpu.radius, glm::length(v.position));
    return meshes_.emplace(&mesh, gpu).first->second;
}

void GlRenderer::RenderWorld(Device& device, const Camera* camera) {
    const Screen& screen = Screen::Of(device);
    glViewport(0, 0, screen.width, screen.height);
    // Without a camera the screen is cleared to opaque black and nothing is drawn, which also
    // wipes the previous frame.
    const glm::vec4 bg = camera ? camera->backgroundColor : glm::vec4(0, 0, 0, 1);
    glClearColor(bg.x, bg.y, bg.z, bg.w);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawnMeshes_ = 0;
    if (!camera) return;

    const RenderRegistry& registry = RenderRegistry::Of(device);
    // Used when the scene has no light, so that shapes still read; no shadows are drawn then.
    Vec3 lightDirection(0.3f, -1, 0.4f), lightColor(0.9f);
    if (!registry.lights.empty()) {
        const Light& light = *registry.lights.front();
        // The direction in which the light travels. The lit shader and DrawSky negate it where
        // they need the way towards the sun.
        lightDirection = light.transform().forward();
        lightColor = Vec3(light.color) * light.intensity;
    }
    lightDirection = glm::normalize(lightDirection);
    // Before both passes that read drawList_, and before the shadow pass in particular, which runs
    // ahead of the meshes.
    GatherMeshes(device, *camera);
    const Environment* environment = registry.environments.empty() ? nullptr : registry.environments.front();
    // Painted first with the depth test off, so whatever is drawn later covers it.
    if (environment) DrawSky(*environment, *camera, lightDirection);
    // The order of the tests matters: DrawShadows takes the first environment without checking
    // that there is one, and it is skipped entirely when shadows are off or no light exists to
    // cast them.
    const bool shadows = environment && environment->shadows && !registry.lights.empty() &&
                         DrawShadows(device, *camera, lightDirection);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    // meshes wind counter-clockwise about their outward normal; the eye space's z flip mirrors that
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    DrawMeshes(device, *camera, lightDirection, lightColor, shadows);
    // After the meshes, since sprites are tested against the depth the meshes have written.
    DrawBillboards(device, *camera);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

// Filters by layer but not by the camera's view: an object off screen can still throw its shadow
// into the picture, so each pass culls for itself.
void GlRenderer::GatherMeshes(Device& device, const Camera& camera) {
    drawList_.clear();
    for (const MeshRenderer* r : RenderRegistry::Of(device).meshRenderers) {
        if (!r->mesh || !camera.DrawsLayer(r->gameObject().layer())) continue;
        const GpuMesh& gpu = Upload(*r->mesh);
        const glm::mat4 model = r->transform().localToWorld();
        // The largest axis scale is used: a unit cube has radius 0.866, and stretched to 4 along
        // one axis its sphere has radius 3.46.
        const auto [centre, radius] = Frustum::WorldBounds(model, gpu.radius);
        drawList_.push_back({r, &gpu, model, centre, radius});
    }
}

void GlRenderer::DrawSky(const Environment& environment, const Camera& camera, Vec3 lightDirection) {
    const glm::mat4 inverse = glm::inverse(camera.projectionMatrix() * camera.viewMatrix());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(skyProgram_);
    // Looking the names up at each call is cheap enough here, as the sky is one draw per frame.
    glUniformMatrix4fv(glGetUniformLocation(skyProgram_, "uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverse));
    SetVec3(glGetUniformLocation(skyProgram_, "uZenith"), Vec3(environment.zenithColor));
    SetVec3(glGetUniformLocation(skyProgram_, "uHorizon"), Vec3(environment.horizonColor));
    SetVec3(glGetUniformLocation(skyProgram_, "uTowardsSun"), -lightDirection);
    glUniform1f(glGetUniformLocation(skyProgram_, "uSunGlow"), environment.sunGlow);
    glBindVertexArray(skyVao_);
    // Three vertices with no attributes enabled, so the vertex shader has to work out the
    // positions by itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

// True only when the map was filled for this frame; DrawMeshes then relies on shadowMap_,
// shadowMatrix_ and shadowRadius_. The caller must have made sure that an environment exists.
bool GlRenderer::DrawShadows(Device& device, const Camera& camera, Vec3 lightDirection) {
    // A resolution of zero or less turns shadows off for good.
    if (shadowResolution_ <= 0 || shadowsFailed_) return false;
    if (!shadowMap_) {
        try {
            shadowMap_ = std::make_unique<ShadowMap>(shadowResolution_);
        } catch (const std::exception& e) {
            // Remembered so that a failing device is not asked again, and the warning not logged
            // again, on every frame.
            shadowsFailed_ = true;
            device.log.Warning(std::string("Renderer: no shadows: ") + e.what());
            return false;
        }
    }
    const Environment& environment = *RenderRegistry::Of(device).environments.front();
    const auto [focus, radius] =
        ShadowMap::FocusAhead(camera.transform().position(), camera.transform().forward(), environment.shadowDistance);
    shadowRadius_ = radius;
    const glm::mat4 lightViewProjection = ShadowMap::FitLightView(lightDirection, focus, radius, shadowResolution_);
    // clip space to texture coordinates and depth, 0..1
    const glm::mat4 toTexture = glm::translate(glm::mat4(1), Vec3(0.5f)) * glm::scale(glm::mat4(1), Vec3(0.5f));
    // Scale first, then shift: a clip coordinate of -1 becomes 0, 0 becomes 0.5 and 1 becomes 1,
    // the ranges the shader's Sunlit compares with.
    shadowMatrix_ = toTexture * lightViewProjection;
    shadowMap_->Begin(lightViewProjection);
    const Frustum sunView(lightViewProjection);
    for (const DrawItem& item : drawList_) {
        const MeshRenderer& r = *item.renderer;
        // A mesh without a material still casts; it is drawn in the stand-out colour of DrawMeshes
        // and is solid like the rest.
        if (!r.castShadows || (r.material && r.material->unlit)) continue;
        if (sunView.Sees(item.centre, item.radius)) shadowMap_->Draw(item.model, item.gpu->vao, item.gpu->indexCount);
    }
    const Screen& screen = Screen::Of(device);
    shadowMap_->End(screen.width, screen.height);
    return true;
}

void GlRenderer::DrawMeshes(Device& device, const Camera& camera, Vec3 lightDirection, Vec3 lightColor, bool shadows) {
    const RenderRegistry& registry = RenderRegistry::Of(device);
    const Environment* environment = registry.environments.empty() ? nullptr : registry.environments.front();
    const LitUniforms& u = *lit_;
    glUseProgram(litProgram_);
    const glm::mat4 viewProjection = camera.projectionMatrix() * camera.viewMatrix();
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    SetVec3(u.lightDirection, lightDirection);
    SetVec3(u.lightColor, lightColor);
    SetVec3(u.cameraPosition, camera.transform().position());
    // With no environment both ambient colours are the same, so the shader's blend between ground
    // and sky comes out flat.
    SetVec3(u.ambientSky, Vec3(environment ? environment->ambientSky : registry.ambient));
    SetVec3(u.ambientGround, Vec3(environment ? environment->ambientGround : registry.ambient));
    SetVec3(u.fogColor, Vec3(environment ? environment->horizonColor : glm::vec4(0)));
    // GLSL leaves smoothstep undefined unless its first edge is below the second. An empty or
    // reversed range therefore falls back to 0..1 with a maximum of 0, which means no haze.
    if (environment && environment->fogEnd > environment->fogStart)
        SetVec3(u.fog, Vec3(environment->fogStart, environment->fogEnd, environment->fogMax));
    else
        SetVec3(u.fog, Vec3(0, 1, 0));
    glUniform2f(u.occlusion, environment ? environment->occlusionHeight : 0, environment ? environment->occlusionStrength : 0);
    glUniform1i(u.shadows, shadows ? 1 : 0);
    glUniform1i(u.shadowMap, kShadowUnit);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadowMap_ ? shadowMap_->texture() : 0);
    // Back to unit 0, because later texture binds go to whichever unit is active.
    glActiveTexture(GL_TEXTURE0);
    if (shadows) {
        // The map spans twice the radius: with a radius of 20 and 2048 texels, one texel covers
        // about 0.02 units and the lookup moves about 0.03 off the surface. A coarser map needs,
        // and gets, a larger offset.
        const float texel = 2 * shadowRadius_ / static_cast<float>(shadowMap_->resolution());  // world units
        glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix_));
        glUniform1f(u.shadowNormalOffset, kShadowNormalOffsetTexels * texel);
    } else {
        // The shader ignores the lookup while uShadows is 0; the identity replaces whatever matrix
        // an earlier frame left in the program.
        glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(glm::mat4(1)));
        glUniform1f(u.shadowNormalOffset, 0);
    }
    const Frustum view(viewProjection);
    for (const DrawItem& item : drawList_) {
        if (!view.Sees(item.centre, item.radius)) continue;
        const glm::mat4& model = item.model;
        // Under uneven scale the model matrix would tilt normals away from their surfaces; the
        // inverse transpose keeps them perpendicular. Their length is put right in the vertex
        // shader.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
        // Loud magenta makes a forgotten material visible instead of hiding the mesh.
        static const Material kMissing("Missing", glm::vec4(1, 0, 1, 1));
        const Material& m = item.renderer->material ? *item.renderer->material : kMissing;
        glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        glUniform4fv(u.color, 1, glm::value_ptr(m.color));
        glUniform1i(u.unlit, m.unlit ? 1 : 0);
        glUniform1i(u.pattern, static_cast<GLint>(m.pattern));
        // Uniforms keep their last values, so an unpatterned mesh may carry those of the one
        // before it; Albedo does not read them for pattern None.
        if (m.pattern != SurfacePattern::None) {
            glUniform4fv(u.patternColor, 1, glm::value_ptr(m.patternColor));
            // The tile, stripe and other repeating patterns divide by this, so zero and negative
            // values become 1.
            glUniform1f(u.patternScale, m.patternScale > 0 ? m.patternScale : 1.0f);
            // The lengths of the model's first three columns are its world scale along each axis,
            // which turns object-space positions into world units for the patterns.
            SetVec3(u.scale, Vec3(glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))));
        }
        glBindVertexArray(item.gpu->vao);
        glDrawElements(GL_TRIANGLES, item.gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        // Counts what passed the camera's frustum; draws into the shadow map are not included.
        ++drawnMeshes_;
    }
    glBindVertexArray(0);
}

// Collects sprites from sources on visible layers and draws them all in one call. It leaves
// culling off, so solid meshes must not follow it without turning that on again.
void GlRenderer::DrawBillboards(Device& device, const Camera& camera) {
    billboards_.clear();
    for (const IBillboardSource* s : RenderRegistry::Of(device).billboardSources)
        if (camera.DrawsLayer(s->BillboardLayer())) s->CollectBillboards(billboards_);
    if (billboards_.empty()) return;
    const Transform& eye = camera.transform();
    batch_.Build(billboards_, {eye.position(), eye.forward(), eye.right(), eye.up()});
    // Sprites may have been collected and still all lie behind the camera, where Build drops them.
    if (batch_.vertexCount() == 0) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the sprites come premultiplied
    // The quads are built to face the camera, so their winding need not agree with that of the
    // meshes.
    glDisable(GL_CULL_FACE);
    // Depth is still tested, so walls hide smoke, but not written: overlapping sprites would
    // otherwise cut holes in each other.
    glDepthMask(GL_FALSE);
    glUseProgram(billboardProgram_);
    const glm::mat4 viewProjection = camera.projectionMatrix() * camera.viewMatrix();
    glUniformMatrix4fv(glGetUniformLocation(billboardProgram_, "uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glBindVertexArray(billboardVao_);
    glBindBuffer(GL_ARRAY_BUFFER, billboardVbo_);
    const auto& vertices = batch_.vertices();
    // Gives the buffer new storage of the size needed each time, so the number of sprites can
    // change freely between frames.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.vertexCount()));
    glBindVertexArray(0);
    // glClear obeys the depth mask, so leaving it off would keep this frame's depth into the next.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

std::string GlRenderer::ContextVersion() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString returns null when no context is current.
    if (!version) return "OpenGL (no version)";
    // OpenGL ES version strings already begin with "OpenGL ES", while desktop ones begin with the
    // bare number and need the prefix.
    return GlShaders::ContextIsEs() ? version : std::string("OpenGL ") + version;
}

// Returns 0, GL's "no texture", for null. Pixels are sent again only when the texture's version
// differs from the uploaded one, so whoever edits them must also change the version.
uint32_t GlRenderer::TextureId(const TexturePtr& texture) {
    if (!texture) return 0;
    GpuTexture& gpu = textures_[texture.get()];
    // Setting 0 forces an upload only as long as textures in use carry a version other than 0.
    if (gpu.owner.expired() && gpu.id != 0) gpu.version = 0;  // the address was reused by a new texture
    // Held weakly, so the cache does not keep a texture alive and can tell when its address has
    // changed hands.
    gpu.owner = texture;
    if (gpu.id == 0) glGenTextures(1, &gpu.id);
    if (gpu.version != texture->version) {
        glBindTexture(GL_TEXTURE_2D, gpu.id);
        // GL's default minifying filter expects mipmaps; as none are made, the texture would count
        // as incomplete without this.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Reads width * height * 4 bytes, so pixels must hold at least that many.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture->pixels.data());
        gpu.version = texture->version;
    }
    return gpu.id;
}

}  // namespace Engine
