#pragma once
// An arena is made for the rule sets its match manager lists ("gameModes"), and must carry what
// each of them needs: capture the flag needs one flag spawner for every team. A scene that lists
// a rule set it cannot serve has that set refused at load, with an error naming what is missing,
// so the host never plays it flagless.
#include <optional>
#include <string>
#include <vector>

#include "game/core/Enums.h"

namespace Engine {
class SceneObject;
}

namespace Ruckmoor {

class GameManager;

/// What the arena below `roots` lacks for `mode` with `match`'s teams, or none.
std::optional<std::string> MissingForMode(GameMode mode, const GameManager& match,
                                          const std::vector<Engine::SceneObject*>& roots);

/// Adds the check to the match manager's scene loader (after GameManager::RegisterComponent).
void RegisterArenaRequirements();

}  // namespace Ruckmoor
