#pragma once
// Draws one device's world with OpenGL 3.3 core or OpenGL ES 3.0 (the calls it makes are in both):
// the scene's sky, sun shadows, lit mesh renderers seen by the main camera and the soft sprites
// of particle systems. Needs a current GL context for its whole life.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/render/BillboardBatch.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Texture.h"

namespace Engine {

class Camera;
class Device;
class Environment;
class Mesh;
class MeshRenderer;
class ShadowMap;

class GlRenderer {
public:
    /// @param shadowResolution  [Units: texels] edge of the sun's shadow map; 0 draws no shadows
    explicit GlRenderer(int shadowResolution = kDefaultShadowResolution);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    static constexpr int kDefaultShadowResolution = 1024;

    /// Clears the frame and draws the world through `camera` (only clears when none). Meshes
    /// wholly outside the camera's view (or the shadow's) are left out.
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
        float radius = 0;  ///< [Units: mesh units] of the sphere round its origin that holds it
    };
    struct GpuTexture {
        std::weak_ptr<Texture> owner;
        uint32_t id = 0;
        uint64_t version = 0;
    };
    /// A mesh renderer the camera's layers take in, placed once per frame for both passes.
    struct DrawItem {
        const MeshRenderer* renderer;
        const GpuMesh* gpu;
        glm::mat4 model;
        Vec3 centre;   ///< of the sphere that holds the mesh in the world
        float radius;  ///< [Units: world units]
    };
    struct LitUniforms;
    const GpuMesh& Upload(const Mesh& mesh);
    /// Fills drawList_ for this frame: uploads what is new, places every mesh the camera may draw.
    void GatherMeshes(Device& device, const Camera& camera);
    void DrawSky(const Environment& environment, const Camera& camera, Vec3 lightDirection);
    /// Renders the shadow map for this frame; false when there are to be no shadows.
    bool DrawShadows(Device& device, const Camera& camera, Vec3 lightDirection);
    void DrawMeshes(Device& device, const Camera& camera, Vec3 lightDirection, Vec3 lightColor, bool shadows);
    void DrawBillboards(Device& device, const Camera& camera);

    uint32_t litProgram_ = 0;
    std::unique_ptr<LitUniforms> lit_;
    uint32_t billboardProgram_ = 0;
    uint32_t billboardVao_ = 0, billboardVbo_ = 0;
    uint32_t skyProgram_ = 0, skyVao_ = 0;
    int shadowResolution_;
    std::unique_ptr<ShadowMap> shadowMap_;
    bool shadowsFailed_ = false;
    glm::mat4 shadowMatrix_{1};
    float shadowRadius_ = 0;  ///< [Units: world units] half the edge of this frame's shadow square
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Texture*, GpuTexture> textures_;
    std::vector<DrawItem> drawList_;
    std::vector<Billboard> billboards_;
    BillboardBatch batch_;
    size_t drawnMeshes_ = 0;
};

}  // namespace Engine
