#include "engine/physics/PhysicsComponents.h"

#include <cmath>

#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace Engine {

namespace {

// Fields are read before the component is attached, so a bad field adds nothing half set up.
template <class T, class Fill>
void LoadCollider(SceneObject& obj, const nlohmann::json& j, Fill fill) {
    T proto;
    proto.center = ReadVec3(j, "center", proto.center);
    proto.isTrigger = ReadBool(j, "isTrigger", false);
    const bool enabled = ReadBool(j, "enabled", true);
    fill(proto);
    auto& c = obj.AddComponent<T>();
    c.center = proto.center;
    c.isTrigger = proto.isTrigger;
    fill(c);
    c.SetEnabled(enabled);
}

}  // namespace

void RegisterPhysicsComponents() {
    ComponentFactory::Register("BoxCollider", [](SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
        const Vec3 size = ReadVec3(j, "size", Vec3(1));
        if (size.x < 0 || size.y < 0 || size.z < 0) throw SceneFileError("field \"size\" must not be negative");
        LoadCollider<BoxCollider>(obj, j, [&](BoxCollider& c) { c.size = size; });
    });
    ComponentFactory::Register("SphereCollider", [](SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
        const float radius = ReadNonNegativeFloat(j, "radius", 0.5f);
        LoadCollider<SphereCollider>(obj, j, [&](SphereCollider& c) { c.radius = radius; });
    });
    ComponentFactory::Register("CapsuleCollider", [](SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
        const float radius = ReadNonNegativeFloat(j, "radius", 0.5f);
        const float height = ReadNonNegativeFloat(j, "height", 2.0f);
        LoadCollider<CapsuleCollider>(obj, j, [&](CapsuleCollider& c) {
            c.radius = radius;
            c.height = height;
        });
    });
    ComponentFactory::Register("Rigidbody", [](SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
        const bool kinematic = ReadBool(j, "isKinematic", true);
        const Vec3 velocity = ReadVec3(j, "velocity", Vec3(0));
        const Vec3 angular = ReadVec3(j, "angularVelocity", Vec3(0));
        auto& body = obj.AddComponent<Rigidbody>();
        body.isKinematic = kinematic;
        body.velocity = velocity;
        body.angularVelocity = angular;
    });
}

}  // namespace Engine
