/*
 * Teaches the scene loader to turn a "NavMeshAgent" entry into a configured component on its
 * object.
 */
#include "engine/nav/NavComponents.h"

#include <cmath>

#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavMeshAgent.h"

namespace Engine {


void RegisterNavComponents() {
    ComponentFactory::Register("NavMeshAgent", [](SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
        // A throwaway agent supplies the fallbacks, so the defaults live only in the class.
        NavMeshAgent defaults;
        const float speed = ReadNonNegativeFloat(j, "speed", defaults.speed);
        const float stopping = ReadNonNegativeFloat(j, "stoppingDistance", defaults.stoppingDistance);
        const float angular = ReadNonNegativeFloat(j, "angularSpeed", defaults.angularSpeed);
        const bool rotate = ReadBool(j, "updateRotation", defaults.updateRotation);
        // Added after all the reads, so a read that throws leaves no half-configured agent on the
        // object.
        auto& agent = obj.AddComponent<NavMeshAgent>();
        agent.speed = speed;
        agent.stoppingDistance = stopping;
        agent.angularSpeed = angular;
        agent.updateRotation = rotate;
    });
}

}  // namespace Engine
