#pragma once
// A box collider: `size` along the object's own axes, around `center`.
#include "engine/physics/Collider.h"

namespace Engine {

class BoxCollider : public Collider {
public:
    /// [Units: world units, object space] [Limit: >= 0 on each axis]
    Vec3 size{1, 1, 1};

    /// The axis-aligned box that holds the (possibly rotated, scaled) box.
    Bounds bounds() const override;
    ColliderShape WorldShape() const override;
};

}  // namespace Engine
