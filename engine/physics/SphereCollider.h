#pragma once
// A sphere collider around `center`. A scaled object scales the radius by its largest factor.
#include "engine/physics/Collider.h"

namespace Engine {

class SphereCollider : public Collider {
public:
    /// [Units: world units, object space] [Limit: >= 0]
    float radius = 0.5f;

    Bounds bounds() const override;
    ColliderShape WorldShape() const override;
};

}  // namespace Engine
