#pragma once
// The triangles a navigation mesh is built from: the floor and every static solid collider of
// the scene, each as its box (spheres and capsules by their boxes, which is close enough for
// keeping agents away from them).
#include <vector>

#include "engine/core/Transform.h"

namespace Engine {

class Collider;
class Device;

struct NavGeometry {
    std::vector<float> vertices;  ///< x, y, z per vertex
    std::vector<int> triangles;   ///< three vertex indices each, counter-clockwise seen from outside

    /// A box of `halfExtents` around `center`, turned by `rotation`.
    void AddBox(Vec3 center, Quat rotation, Vec3 halfExtents);
    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
    int vertexCount() const { return static_cast<int>(vertices.size() / 3); }

    /// Whether a collider counts as static scenery: enabled, on an active object, solid, and not
    /// moved by any body (characters carry kinematic bodies and must not cut holes).
    static bool IsStaticObstacle(const Collider& c);
    /// Everything static on the device.
    static NavGeometry FromDevice(const Device& device);
};

}  // namespace Engine
