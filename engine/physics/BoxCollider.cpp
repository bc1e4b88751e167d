#include "engine/physics/BoxCollider.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/SceneObject.h"

namespace Engine {

ColliderShape BoxCollider::WorldShape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.halfExtents = glm::abs(size) * AbsoluteScale(*this) * 0.5f;
    return s;
}

Bounds BoxCollider::bounds() const {
    // each world axis gathers the projections of the three rotated half axes
    const glm::mat3 r = glm::mat3_cast(transform().rotation());
    const Vec3 h = WorldShape().halfExtents;
    Vec3 e(0);
    for (int axis = 0; axis < 3; ++axis) e += glm::abs(r[axis]) * h[axis];
    return Bounds{WorldCenter(), e};
}

}  // namespace Engine
