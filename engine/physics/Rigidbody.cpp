/*
 * Moves the owning object through its transform and enrols the body in the device's physics world,
 * if there is one, while enabled. No pose is stored here: reads and rotations go straight to the
 * transform.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Device.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

Vec3 Rigidbody::position() const { return transform().position(); }

Quat Rigidbody::rotation() const { return transform().rotation(); }

void Rigidbody::MovePosition(Vec3 target) {
    auto* world = device().FindService<PhysicsWorld>();
    // Without a world, or while the body is inactive, nothing is swept: the object lands exactly
    // on the target, through whatever lies between.
    if (!world || !isActiveAndEnabled()) {
        transform().SetPosition(target);
        return;
    }
    world->MoveBody(*this, target);
}

void Rigidbody::MoveRotation(Quat r) { transform().SetRotation(r); }

Collider* Rigidbody::sweepCollider() const {
    for (const auto& c : gameObject().components()) {
        auto* col = dynamic_cast<Collider*>(c.get());
        if (col && !col->isTrigger && col->isActiveAndEnabled()) return col;
    }
    return nullptr;
}

void Rigidbody::OnEnable() {
    if (auto* world = device().FindService<PhysicsWorld>()) world->Add(*this);
}

void Rigidbody::OnDisable() {
    if (auto* world = device().FindService<PhysicsWorld>()) world->Remove(*this);
}

}  // namespace Engine
