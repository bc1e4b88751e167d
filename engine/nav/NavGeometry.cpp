/*
 * Gathers the triangle soup that the navigation mesh is built from. FromDevice walks the device's
 * objects, keeps the colliders that pass IsStaticObstacle, and reduces each to half extents.
 * AddBox then appends them as eight corners and twelve triangles to the shared arrays.
 */
#include "engine/nav/NavGeometry.h"

#include "engine/core/Device.h"
#include "engine/physics/Collider.h"

namespace Engine {

void NavGeometry::AddBox(Vec3 center, Quat rotation, Vec3 h) {
    // Taken before the corners are appended, since the face table counts from this box's first
    // vertex.
    const int base = vertexCount();
    for (int i = 0; i < 8; ++i) {
        // Corner 5 (binary 101) is +x, -y, +z. Half extents must not be negative, or the faces
        // could turn inwards.
        const Vec3 local((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        const Vec3 v = center + rotation * local;
        vertices.insert(vertices.end(), {v.x, v.y, v.z});
    }
    // corners by bit: 1 = +x, 2 = +y, 4 = +z; each face wound so its normal points outwards
    static constexpr int kFaces[6][4] = {
        {2, 6, 7, 3},  // +y (walkable tops)
        {0, 1, 5, 4},  // -y
        {1, 3, 7, 5},  // +x
        {0, 4, 6, 2},  // -x
        {4, 5, 7, 6},  // +z
        {0, 2, 3, 1},  // -z
    };
    for (const auto& f : kFaces) {
        // Both triangles share the diagonal f[0]-f[2] and keep the winding of the face.
        triangles.insert(triangles.end(), {base + f[0], base + f[1], base + f[2]});
        triangles.insert(triangles.end(), {base + f[0], base + f[2], base + f[3]});
    }
}

bool NavGeometry::IsStaticObstacle(const Collider& c) {
    return c.isActiveAndEnabled() && !c.isTrigger && !c.attachedRigidbody();
}

NavGeometry NavGeometry::FromDevice(const Device& device) {
    NavGeometry g;
    for (const SceneObject* obj : device.AllObjects()) {
        if (obj->IsDestroyed() || !obj->activeInHierarchy()) continue;
        for (const auto& comp : obj->components()) {
            const auto* c = dynamic_cast<const Collider*>(comp.get());
            if (!c || !IsStaticObstacle(*c)) continue;
            const ColliderShape s = c->WorldShape();
            Vec3 h = s.halfExtents;
            if (s.kind == ColliderShape::Kind::Sphere) h = Vec3(s.radius);
            // The capsule stands along its local y; half its height already covers the round ends,
            // so the radius is not added.
            if (s.kind == ColliderShape::Kind::Capsule) h = Vec3(s.radius, s.height * 0.5f, s.radius);
            g.AddBox(c->WorldCenter(), c->transform().rotation(), h);
        }
    }
    return g;
}

}  // namespace Engine
