/*
 * Keeps enabled cameras in their device's registry and converts between world points and screen
 * pixels. WorldToScreenPoint goes through the view and projection matrices, while
 * ScreenToWorldPoint goes back with plain trigonometry instead of inverting them, so a change to
 * either side must be matched in the other. ScreenPointToRay builds on the latter, and
 * IntersectPlane can then turn such a ray into a point on a floor or wall.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Device.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Screen.h"

namespace Engine {

RenderRegistry& RenderRegistry::Of(Device& device) { return device.Local<RenderRegistry>(); }

// Null both when no device is current and when the current one has no flagged camera, so callers
// must check.
Camera* Camera::main() {
    Device* device = Device::TryCurrent();
    return device ? MainOf(*device) : nullptr;
}

// The registry's order decides between several flagged cameras. The flag is set by default, so a
// secondary camera has to clear it.
Camera* Camera::MainOf(Device& device) {
    for (Camera* c : RenderRegistry::Of(device).cameras)
        if (c->isMainCamera) return c;
    return nullptr;
}

// The registry holds plain pointers: a camera that went away without OnDisable would leave MainOf
// reading a dangling one.
void Camera::OnEnable() { AddUnique(RenderRegistry::Of(device()).cameras, this); }
void Camera::OnDisable() { RemoveItem(RenderRegistry::Of(device()).cameras, this); }

float Camera::aspect() const {
    const Screen& s = Screen::Of(device());
    return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
}

glm::mat4 Camera::viewMatrix() const {
    // the camera looks along +z of its object; GL's eye space looks along -z
    const Transform& t = transform();
    // Only position and rotation enter the pose, so scaling the camera's object does not zoom or
    // distort the view.
    const glm::mat4 pose = glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    // A point 5 units ahead has local z +5 and eye z -5. The flip is a mirror, so it also reverses
    // the winding of triangles on screen; GlRenderer sets its front face to match.
    return glm::scale(glm::mat4(1), Vec3(1, 1, -1)) * glm::inverse(pose);
}

glm::mat4 Camera::projectionMatrix() const {
    return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Screen& s = Screen::Of(device());
    const glm::vec4 eye = viewMatrix() * glm::vec4(world, 1);
    const glm::vec4 clip = projectionMatrix() * eye;
    // Negative behind the camera, where the divide by w also mirrors x and y; the pixels mean
    // something only while this is positive.
    const float depth = -eye.z;
    // For a perspective projection w equals the depth, so it vanishes for points in the camera's
    // own plane.
    if (std::abs(clip.w) < 1e-12f) return Vec3(0, 0, depth);
    const Vec3 ndc = Vec3(clip) / clip.w;
    return Vec3((ndc.x + 1) * 0.5f * s.width, (ndc.y + 1) * 0.5f * s.height, depth);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const Screen& s = Screen::Of(device());
    // Half the view's height at distance 1. With a field of view of 60 degrees it is about 0.577,
    // so at z = 10 the top edge of the screen lies 5.77 units above the axis.
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float nx = s.width > 0 ? screen.x / s.width * 2 - 1 : 0;
    const float ny = s.height > 0 ? screen.y / s.height * 2 - 1 : 0;
    const Vec3 local(nx * tanHalf * aspect() * screen.z, ny * tanHalf * screen.z, screen.z);
    return transform().position() + transform().rotation() * local;
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    const Vec3 origin = transform().position();
    // Any positive depth gives the same direction; 1 merely keeps the numbers small. The ray
    // starts at the camera itself, not at the near plane.
    const Vec3 far = ScreenToWorldPoint(Vec3(screen, 1));
    return Ray{origin, glm::normalize(far - origin)};
}

std::optional<Vec3> IntersectPlane(const Ray& ray, Vec3 point, Vec3 normal) {
    const float denom = glm::dot(normal, ray.direction);
    if (std::abs(denom) < 1e-6f) return std::nullopt;  // parallel, or too close to it to trust
    // From 10 units above a floor looking straight down, denom is -1 and the dot product -10, so t
    // = 10. Flipping the normal changes both signs and leaves t alone, so either side of the plane
    // can be hit.
    const float t = glm::dot(point - ray.origin, normal) / denom;
    if (t < 0) return std::nullopt;
    return ray.origin + ray.direction * t;
}

}  // namespace Engine
