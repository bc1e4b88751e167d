#pragma once
// What the match tells its HUD, raised at the moment it tells it, with or without a HUD in the
// scene. The HUD listens to these (the rules never call it), and tests, reports and headless runs
// follow the death screen, the countdown and the end of the match through the same events.
#include <string>

#include "engine/core/Event.h"

namespace Engine {
class SceneObject;
}

namespace Ruckmoor {

struct MatchDisplayEvents {
    /// The local player died: the name shown ("YOURSELF" without another killer), the killer's team.
    Engine::Event<const std::string&, int> deathText;
    /// [Units: s] each frame of the respawn countdown: the time left, above 0.
    Engine::Event<float> spawnDelay;
    /// The countdown is over; the respawn is asked for.
    Engine::Event<> deathCleared;
    /// The match is over: the winning team.
    Engine::Event<int> gameOverText;
    /// The game-over menu replaced the winner text.
    Engine::Event<> gameOverMenu;
    /// This device's own player was credited a kill: the HUD's counter and the career rise.
    Engine::Event<> careerKill;
    /// The team sizes and scores are this device's now: show them as they are, then each change.
    Engine::Event<> teamsConnected;
    /// This device's own character took control: the HUD's sticks steer it from now on.
    Engine::Event<Engine::SceneObject&> localPlayerStarted;
    /// The local player is back at a spawn point: whatever held the sticks lets go.
    Engine::Event<> localPlayerRespawned;
};

}  // namespace Ruckmoor
