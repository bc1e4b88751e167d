#pragma once
// A physics body: moves its object and the colliders on it and its children.
//
// Kinematic bodies (characters) move only when asked: MovePosition slides along solid colliders
// instead of passing through them. Simulated bodies also move by `velocity` at every fixed step
// (bullets); with only trigger colliders they pass through everything and just report contacts,
// with a solid collider they slide along walls like a requested move. There is no gravity.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace Engine {

class Collider;

class Rigidbody : public Component {
public:
    bool isKinematic = true;
    /// [Units: world units/s] used by simulated bodies only; kept (not applied) on kinematic ones
    Vec3 velocity{0};
    /// [Units: rad/s, world axes] used by simulated bodies only
    Vec3 angularVelocity{0};

    Vec3 position() const;
    Quat rotation() const;
    /// Moves the object towards `target` now, stopping at solid colliders and sliding along them.
    /// Colliders of this body's own object and children never block it.
    void MovePosition(Vec3 target);
    void MoveRotation(Quat rotation);
    /// The first enabled solid collider of the object: the shape that is swept by moves.
    Collider* sweepCollider() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
