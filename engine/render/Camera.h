#pragma once
// A perspective camera looking along its object's forward (+z). Screen points are pixels from
// the bottom-left corner of the device's screen; their z is the distance in front of the camera.
#include <cstdint>
#include <optional>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace Engine {

struct Ray {
    Vec3 origin;
    Vec3 direction;  ///< unit length
};

class Camera : public Component {
public:
    float fieldOfView = 60;      ///< [Units: degrees] vertical
    float nearClipPlane = 0.3f;  ///< [Units: world units]
    float farClipPlane = 1000;   ///< [Units: world units]
    uint32_t cullingMask = ~0u;  ///< bit n set: objects on layer n are drawn
    glm::vec4 backgroundColor{0.18f, 0.24f, 0.32f, 1};
    /// The main camera is the first enabled camera with this set.
    bool isMainCamera = true;

    /// The main camera of the current device, or null.
    static Camera* main();
    static Camera* MainOf(Device& device);

    bool DrawsLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }
    float aspect() const;
    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix() const;

    /// x, y in pixels; z the distance along the view direction (negative: behind the camera).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// The point `screen.z` in front of the camera under the pixel (screen.x, screen.y).
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Ray ScreenPointToRay(Vec2 screen) const;

    void OnEnable() override;
    void OnDisable() override;
};

/// Where a ray meets the plane through `point` with `normal`; none when parallel or behind.
std::optional<Vec3> IntersectPlane(const Ray& ray, Vec3 point, Vec3 normal);

}  // namespace Engine
