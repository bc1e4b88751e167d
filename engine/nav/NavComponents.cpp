#include "engine/nav/NavComponents.h"

#include <cmath>

#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavMeshAgent.h"

namespace Engine {

namespace {
float ReadNonNegative(const nlohmann::json& j, std::string_view key, float fallback) {
    const float v = ReadFloat(j, key, fallback);
    if (!std::isfinite(v) || v < 0) throw SceneFileError("field \"" + std::string(key) + "\" must be a number >= 0");
    return v;
}
}  // namespace

void RegisterNavComponents() {
    ComponentFactory::Register("NavMeshAgent", [](SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
        NavMeshAgent defaults;
        const float speed = ReadNonNegative(j, "speed", defaults.speed);
        const float stopping = ReadNonNegative(j, "stoppingDistance", defaults.stoppingDistance);
        const float angular = ReadNonNegative(j, "angularSpeed", defaults.angularSpeed);
        const bool rotate = ReadBool(j, "updateRotation", defaults.updateRotation);
        auto& agent = obj.AddComponent<NavMeshAgent>();
        agent.speed = speed;
        agent.stoppingDistance = stopping;
        agent.angularSpeed = angular;
        agent.updateRotation = rotate;
    });
}

}  // namespace Engine
