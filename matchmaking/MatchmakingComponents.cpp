/*
 * Lets a scene file create a Matchmaker by name; the factory ignores the JSON object it receives,
 * so settings written there have no effect.
 */
#include "matchmaking/MatchmakingComponents.h"

#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "matchmaking/Matchmaker.h"

namespace Pairwell {

void RegisterMatchmakingComponents() {
    Engine::ComponentFactory::Register("Matchmaker", [](Engine::SceneObject& obj, const nlohmann::json&,
                                                        Engine::SceneLoadContext&) {
        obj.AddComponent<Matchmaker>();
    });
}

}  // namespace Pairwell
