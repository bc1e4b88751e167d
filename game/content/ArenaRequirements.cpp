#include "game/content/ArenaRequirements.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "game/collectibles/ObjectSpawner.h"
#include "game/core/Enums.h"
#include "game/core/GameManager.h"
#include "game/core/MatchMode.h"

namespace Ruckmoor {

namespace {
int FlagSpawnersOf(int team, const std::vector<Engine::SceneObject*>& roots) {
    int count = 0;
    for (const Engine::SceneObject* root : roots)
        for (const ObjectSpawner* spawner : root->GetComponentsInChildren<ObjectSpawner>(true))
            if (spawner->flagTeam == team) ++count;
    return count;
}

// Refuses the rule sets the arena cannot serve; an arena left with none is no match at all.
void KeepServedModes(GameManager& match, const std::vector<Engine::SceneObject*>& roots) {
    std::vector<GameMode> served;
    for (GameMode mode : match.gameModes) {
        if (const auto missing = MissingForMode(mode, match, roots)) {
            Engine::LogError("The arena is refused for " + GameModeName(static_cast<int32_t>(mode)) + ": " + *missing,
                             match.gameObject().name());
            continue;
        }
        served.push_back(mode);
    }
    match.gameModes = served;
    if (served.empty()) {
        Engine::LogError("The arena serves none of its game modes: no match is played in it", match.gameObject().name());
        match.device().Destroy(match);
        return;
    }
    if (std::find(served.begin(), served.end(), match.gameMode) == served.end()) match.gameMode = served.front();
}
}  // namespace

std::optional<std::string> MissingForMode(GameMode mode, const GameManager& match,
                                          const std::vector<Engine::SceneObject*>& roots) {
    if (!MatchMode::Of(mode).HasFlags()) return std::nullopt;
    for (size_t team = 0; team < match.teams.size(); ++team) {
        const int flags = FlagSpawnersOf(static_cast<int>(team), roots);
        if (flags == 1) continue;
        return "team " + match.teams[team].name + (flags == 0 ? " has no flag spawner" : " has more than one flag spawner");
    }
    return std::nullopt;
}

void RegisterArenaRequirements() {
    const Engine::ComponentLoader* loader = Engine::ComponentFactory::Find("GameManager");
    if (!loader) throw std::logic_error("the match manager's loader is registered after its requirements");
    Engine::ComponentFactory::Register(
        "GameManager", [base = *loader](Engine::SceneObject& obj, const nlohmann::json& j, Engine::SceneLoadContext& ctx) {
            base(obj, j, ctx);
            GameManager* match = obj.GetComponent<GameManager>();
            if (!match) return;
            const Engine::Handle<GameManager> handle(match);
            ctx.Defer([handle, &ctx] {
                if (GameManager* m = handle.Get()) KeepServedModes(*m, ctx.roots);
            });
        });
}

}  // namespace Ruckmoor
