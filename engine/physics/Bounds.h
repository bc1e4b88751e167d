#pragma once
// An axis-aligned box in world space: what a collider covers, whatever its rotation.
#include <glm/common.hpp>

#include "engine/core/Transform.h"

namespace Engine {

struct Bounds {
    Vec3 center{0};
    Vec3 extents{0};  ///< [Units: world units] half the size on each axis, >= 0

    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    /// Both faces count as inside.
    bool Contains(Vec3 p) const {
        const Vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    bool Intersects(const Bounds& o) const {
        const Vec3 d = glm::abs(center - o.center), r = extents + o.extents;
        return d.x <= r.x && d.y <= r.y && d.z <= r.z;
    }
};

}  // namespace Engine
