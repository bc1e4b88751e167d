#include "engine/physics/Collider.h"

#include "engine/core/Device.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

int Collider::layer() const { return gameObject().layer(); }

Vec3 Collider::WorldCenter() const {
    // most colliders sit at their object's origin: spare the matrix chain
    if (center == Vec3(0)) return transform().position();
    return transform().TransformPoint(center);
}

Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

// a device without a physics world keeps its colliders as plain data (bounds still work)
void Collider::OnEnable() {
    if (auto* world = device().FindService<PhysicsWorld>()) world->Add(*this);
}

void Collider::OnDisable() {
    if (auto* world = device().FindService<PhysicsWorld>()) world->Remove(*this);
}

Vec3 AbsoluteScale(const Collider& c) { return glm::abs(c.transform().lossyScale()); }

}  // namespace Engine
