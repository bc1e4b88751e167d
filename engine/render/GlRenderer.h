#pragma once
// Draws one device's world with OpenGL 3.3 core or OpenGL ES 3.0 (the calls it makes are in both):
// lit mesh renderers seen by the main camera and the billboards of particle systems. Needs a
// current GL context for its whole life.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderRegistry.h"
#include "engine/render/Texture.h"

namespace Engine {

class Camera;
class Device;
class Mesh;

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Clears the frame and draws the world through `camera` (only clears when none).
    void RenderWorld(Device& device, const Camera* camera);
    /// The GL name of `texture`, uploaded on first use and again when its version changes.
    uint32_t TextureId(const TexturePtr& texture);
    /// The API and driver version of the current context ("OpenGL 4.5 (Core Profile) Mesa ...",
    /// "OpenGL ES 3.2 Mesa ...").
    static std::string ContextVersion();
    /// Number of mesh renderers drawn by the last RenderWorld (culled ones not counted).
    size_t drawnMeshes() const { return drawnMeshes_; }

private:
    struct GpuMesh {
        uint32_t vao = 0, vbo = 0, ibo = 0;
        int32_t indexCount = 0;
    };
    struct GpuTexture {
        std::weak_ptr<Texture> owner;
        uint32_t id = 0;
        uint64_t version = 0;
    };
    const GpuMesh& Upload(const Mesh& mesh);
    void DrawBillboards(Device& device, const Camera& camera);

    uint32_t litProgram_ = 0;
    uint32_t billboardProgram_ = 0;
    uint32_t billboardVao_ = 0, billboardVbo_ = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Texture*, GpuTexture> textures_;
    std::vector<Billboard> billboards_;
    std::vector<float> billboardVertices_;
    size_t drawnMeshes_ = 0;
};

}  // namespace Engine
