#include "engine/physics/CapsuleCollider.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace Engine {

ColliderShape CapsuleCollider::WorldShape() const {
    const Vec3 s = AbsoluteScale(*this);
    ColliderShape shape;
    shape.kind = ColliderShape::Kind::Capsule;
    shape.radius = std::abs(radius) * std::max(s.x, s.z);
    shape.height = std::max(std::abs(height) * s.y, 2 * shape.radius);
    return shape;
}

Bounds CapsuleCollider::bounds() const {
    const ColliderShape s = WorldShape();
    const Vec3 axis = transform().rotation() * Vec3(0, 1, 0);
    const float halfSegment = s.height * 0.5f - s.radius;
    return Bounds{WorldCenter(), glm::abs(axis) * halfSegment + Vec3(s.radius)};
}

}  // namespace Engine
