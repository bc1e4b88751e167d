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

float ReadLength(const nlohmann::json& j, std::string_view key, float fallback) {
    const float v = ReadFloat(j, key, fallback);
    if (!std::isfinite(v) || v < 0) throw SceneFileError("field \"" + std::string(key) + "\" must be a number >= 0");
    return v;
}

Vec3 ReadFiniteVec3(const nlohmann::json& j, std::string_view key, Vec3 fallback) {
    const Vec3 v = ReadVec3(j, key, fallback);
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        throw SceneFileError("field \"" + std::string(key) + "\" must hold finite numbers");
    return v;
}

// Fields are read before the component is attached, so a bad field adds nothing half set up.
template <class T, class Fill>
void LoadCollider(SceneObject& obj, const nlohmann::json& j, Fill fill) {
    T proto;
    proto.center = ReadFiniteVec3(j, "center", proto.center);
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
        const Vec3 size = ReadFiniteVec3(j, "size", Vec3(1));
        if (size.x < 0 || size.y < 0 || size.z < 0) throw SceneFileError("field \"size\" must not be negative");
        LoadCollider<BoxCollider>(obj, j, [&](BoxCollider& c) { c.size = size; });
    });
    ComponentFactory::Register("SphereCollider", [](SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
        const float radius = ReadLength(j, "radius", 0.5f);
        LoadCollider<SphereCollider>(obj, j, [&](SphereCollider& c) { c.radius = radius; });
    });
    ComponentFactory::Register("CapsuleCollider", [](SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
        const float radius = ReadLength(j, "radius", 0.5f);
        const float height = ReadLength(j, "height", 2.0f);
        LoadCollider<CapsuleCollider>(obj, j, [&](CapsuleCollider& c) {
            c.radius = radius;
            c.height = height;
        });
    });
    ComponentFactory::Register("Rigidbody", [](SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
        const bool kinematic = ReadBool(j, "isKinematic", true);
        const Vec3 velocity = ReadFiniteVec3(j, "velocity", Vec3(0));
        const Vec3 angular = ReadFiniteVec3(j, "angularVelocity", Vec3(0));
        auto& body = obj.AddComponent<Rigidbody>();
        body.isKinematic = kinematic;
        body.velocity = velocity;
        body.angularVelocity = angular;
    });
}

}  // namespace Engine
