#pragma once
// What one device has to draw: the enabled cameras, mesh renderers, lights and billboard
// sources. Components join in OnEnable and leave in OnDisable, so the renderer never walks the
// whole object tree and never sees a destroyed component.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Transform.h"

namespace Engine {

class Camera;
class Device;
class Environment;
class Light;
class MeshRenderer;

/// How a sprite's brightness falls off from its centre.
enum class BillboardShape : uint8_t {
    Glow,   ///< soft round glow, brightest (nearly white) at the centre: fire, flashes
    Puff,   ///< a cloud with a ragged edge, lit from above: smoke, dust
    Spark,  ///< a small hot core with a short halo: sparks, tracers
};

/// Alpha covers what is behind (smoke); additive adds light to it (fire, sparks).
enum class BillboardBlend : uint8_t { Alpha, Additive };

/// One camera-facing sprite.
struct Billboard {
    Vec3 position;
    float size;  ///< [Units: world units] diameter of the sprite (its width, when stretched)
    glm::vec4 color;
    /// [Units: world units] a streak from `position` back along this vector; zero for a round sprite
    Vec3 stretch{0};
    BillboardShape shape = BillboardShape::Glow;
    BillboardBlend blend = BillboardBlend::Alpha;
    float seed = 0;  ///< [Limit: 0..1) varies the ragged edge of puffs
};

/// Something that adds billboards to the frame (particle systems).
class IBillboardSource {
public:
    virtual ~IBillboardSource() = default;
    /// The layer its object is on, for the camera's culling mask.
    virtual int BillboardLayer() const = 0;
    virtual void CollectBillboards(std::vector<Billboard>& out) const = 0;
};

template <class T>
void AddUnique(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void RemoveItem(std::vector<T*>& list, T* item) {
    std::erase(list, item);
}

struct RenderRegistry {
    std::vector<Camera*> cameras;
    std::vector<MeshRenderer*> meshRenderers;
    std::vector<Light*> lights;
    std::vector<IBillboardSource*> billboardSources;
    glm::vec4 ambient{0.35f, 0.37f, 0.42f, 1};  ///< ambient light colour of a scene without environment
    std::vector<Environment*> environments;      ///< sky, fog, shadows and ambient: the first one counts

    static RenderRegistry& Of(Device& device);
};

}  // namespace Engine
