#pragma once
// A capsule collider standing along the object's own y axis (a character's body).
#include "engine/physics/Collider.h"

namespace Engine {

class CapsuleCollider : public Collider {
public:
    /// [Units: world units, object space] [Limit: >= 0]; scaled by the larger of the x and z factors
    float radius = 0.5f;
    /// [Units: world units, object space] end to end, caps included; below 2 × radius the capsule
    /// is a sphere
    float height = 2.0f;

    Bounds bounds() const override;
    ColliderShape WorldShape() const override;
};

}  // namespace Engine
