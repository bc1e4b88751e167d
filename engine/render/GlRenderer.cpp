#include "engine/render/GlRenderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/GlShaders.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"

namespace Engine {

GlRenderer::GlRenderer() {
    litProgram_ = GlShaders::BuildProgram(GlShaders::kLitVertex, GlShaders::kLitFragment);
    billboardProgram_ = GlShaders::BuildProgram(GlShaders::kBillboardVertex, GlShaders::kBillboardFragment);
    glGenVertexArrays(1, &billboardVao_);
    glGenBuffers(1, &billboardVbo_);
    glBindVertexArray(billboardVao_);
    glBindBuffer(GL_ARRAY_BUFFER, billboardVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
}

GlRenderer::~GlRenderer() {
    for (auto& [mesh, gpu] : meshes_) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vbo);
        glDeleteBuffers(1, &gpu.ibo);
    }
    for (auto& [tex, gpu] : textures_) glDeleteTextures(1, &gpu.id);
    glDeleteVertexArrays(1, &billboardVao_);
    glDeleteBuffers(1, &billboardVbo_);
    glDeleteProgram(litProgram_);
    glDeleteProgram(billboardProgram_);
}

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
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(sizeof(Vec3)));
    glBindVertexArray(0);
    gpu.indexCount = static_cast<int32_t>(mesh.indices.size());
    return meshes_.emplace(&mesh, gpu).first->second;
}

void GlRenderer::RenderWorld(Device& device, const Camera* camera) {
    const Screen& screen = Screen::Of(device);
    glViewport(0, 0, screen.width, screen.height);
    const glm::vec4 bg = camera ? camera->backgroundColor : glm::vec4(0, 0, 0, 1);
    glClearColor(bg.x, bg.y, bg.z, bg.w);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawnMeshes_ = 0;
    if (!camera) return;

    RenderRegistry& registry = RenderRegistry::Of(device);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    // meshes wind counter-clockwise about their outward normal; the eye space's z flip mirrors that
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    const glm::mat4 viewProjection = camera->projectionMatrix() * camera->viewMatrix();
    Vec3 lightDirection(0.3f, -1, 0.4f), lightColor(0.9f);
    if (!registry.lights.empty()) {
        const Light& light = *registry.lights.front();
        lightDirection = light.transform().forward();
        lightColor = Vec3(light.color) * light.intensity;
    }
    glUseProgram(litProgram_);
    glUniformMatrix4fv(glGetUniformLocation(litProgram_, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(glGetUniformLocation(litProgram_, "uLightDirection"), 1, glm::value_ptr(glm::normalize(lightDirection)));
    glUniform3fv(glGetUniformLocation(litProgram_, "uLightColor"), 1, glm::value_ptr(lightColor));
    glUniform3fv(glGetUniformLocation(litProgram_, "uAmbient"), 1, glm::value_ptr(Vec3(registry.ambient)));
    const GLint modelAt = glGetUniformLocation(litProgram_, "uModel");
    const GLint normalAt = glGetUniformLocation(litProgram_, "uNormalMatrix");
    const GLint colorAt = glGetUniformLocation(litProgram_, "uColor");
    for (const MeshRenderer* r : registry.meshRenderers) {
        if (!r->mesh || !camera->DrawsLayer(r->gameObject().layer())) continue;
        const GpuMesh& gpu = Upload(*r->mesh);
        const glm::mat4 model = r->transform().localToWorld();
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
        const glm::vec4 color = r->material ? r->material->color : glm::vec4(1, 0, 1, 1);
        glUniformMatrix4fv(modelAt, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(normalAt, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        glUniform4fv(colorAt, 1, glm::value_ptr(color));
        glBindVertexArray(gpu.vao);
        glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
        ++drawnMeshes_;
    }
    glBindVertexArray(0);
    DrawBillboards(device, *camera);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

void GlRenderer::DrawBillboards(Device& device, const Camera& camera) {
    billboards_.clear();
    for (const IBillboardSource* s : RenderRegistry::Of(device).billboardSources)
        if (camera.DrawsLayer(s->BillboardLayer())) s->CollectBillboards(billboards_);
    if (billboards_.empty()) return;
    // squares face the camera: their corners span the camera's right and up axes
    const Vec3 right = camera.transform().right() * 0.5f, up = camera.transform().up() * 0.5f;
    billboardVertices_.clear();
    for (const Billboard& b : billboards_) {
        const Vec3 r = right * b.size, u = up * b.size;
        const Vec3 corners[6] = {b.position - r - u, b.position + r - u, b.position + r + u,
                                 b.position - r - u, b.position + r + u, b.position - r + u};
        for (const Vec3& c : corners)
            billboardVertices_.insert(billboardVertices_.end(), {c.x, c.y, c.z, b.color.x, b.color.y, b.color.z, b.color.w});
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(billboardProgram_);
    const glm::mat4 viewProjection = camera.projectionMatrix() * camera.viewMatrix();
    glUniformMatrix4fv(glGetUniformLocation(billboardProgram_, "uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glBindVertexArray(billboardVao_);
    glBindBuffer(GL_ARRAY_BUFFER, billboardVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(billboardVertices_.size() * sizeof(float)),
                 billboardVertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(billboardVertices_.size() / 7));
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

std::string GlRenderer::ContextVersion() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) return "OpenGL (no version)";
    return GlShaders::ContextIsEs() ? version : std::string("OpenGL ") + version;
}

uint32_t GlRenderer::TextureId(const TexturePtr& texture) {
    if (!texture) return 0;
    GpuTexture& gpu = textures_[texture.get()];
    if (gpu.owner.expired() && gpu.id != 0) gpu.version = 0;  // the address was reused by a new texture
    gpu.owner = texture;
    if (gpu.id == 0) glGenTextures(1, &gpu.id);
    if (gpu.version != texture->version) {
        glBindTexture(GL_TEXTURE_2D, gpu.id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture->pixels.data());
        gpu.version = texture->version;
    }
    return gpu.id;
}

}  // namespace Engine
