#pragma once
// Base of the collider components. A collider takes part in the physics world (contacts, queries,
// moves of bodies) only while it is enabled and its object is active in the hierarchy; its layer
// is its object's layer, read afresh at every step and query.
//
// Triggers overlap everything and report contacts (Component::OnTriggerEnter); solid colliders
// block the moves of bodies. Its pose is read from its object's Transform at every physics step,
// so code and the network may move or teleport an object at any time.
#include "engine/core/Component.h"
#include "engine/physics/Bounds.h"

namespace Engine {

class Rigidbody;

/// The collider's shape in world units (object scale applied), centred at the collider's centre.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vec3 halfExtents{0};  ///< Box
    float radius = 0;     ///< Sphere and Capsule
    float height = 0;     ///< Capsule: end to end along the local y axis, caps included
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
    /// [Units: world units, object space] offset of the shape from the object's origin.
    Vec3 center{0};
    /// Overlaps everything and only reports contacts; queries see it unless told not to.
    bool isTrigger = false;

    int layer() const;
    /// The world bounding box of the shape at the object's current pose (rotation included).
    virtual Bounds bounds() const = 0;
    virtual ColliderShape WorldShape() const = 0;
    /// The shape's centre in world space.
    Vec3 WorldCenter() const;
    /// The body that moves this collider: a Rigidbody on its object or the nearest ancestor.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;
};

/// The scale of an object as positive factors (mirrored objects collide like unmirrored ones).
Vec3 AbsoluteScale(const Collider& c);

}  // namespace Engine
