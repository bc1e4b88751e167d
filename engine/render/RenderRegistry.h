#pragma once
// What one device has to draw: the enabled cameras, mesh renderers, lights and billboard
// sources. Components join in OnEnable and leave in OnDisable, so the renderer never walks the
// whole object tree and never sees a destroyed component.
#include <algorithm>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Transform.h"

namespace Engine {

class Camera;
class Device;
class Light;
class MeshRenderer;

/// One camera-facing coloured square.
struct Billboard {
    Vec3 position;
    float size;  ///< [Units: world units] edge length
    glm::vec4 color;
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
    glm::vec4 ambient{0.35f, 0.37f, 0.42f, 1};  ///< ambient light colour of the scene

    static RenderRegistry& Of(Device& device);
};

}  // namespace Engine
