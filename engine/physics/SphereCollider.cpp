/*
 * Sizes the sphere in world space; a negative radius counts as positive, so -0.5 under scale (1,
 * 3, 2) gives 1.5.
 */
#include "engine/physics/SphereCollider.h"

#include <cmath>

#include <glm/common.hpp>

namespace Engine {

ColliderShape SphereCollider::WorldShape() const {
    const Vec3 s = AbsoluteScale(*this);
    ColliderShape shape;
    shape.kind = ColliderShape::Kind::Sphere;
    shape.radius = std::abs(radius) * std::max({s.x, s.y, s.z});
    return shape;
}

Bounds SphereCollider::bounds() const { return Bounds{WorldCenter(), Vec3(WorldShape().radius)}; }

}  // namespace Engine
