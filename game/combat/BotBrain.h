#pragma once
// The decision loop of a computer-driven character: find enemies within `range` once a second,
// walk to random points of the navigation mesh near them (or near itself while nobody is in
// range), and fire at the first listed enemy a line test reaches. Bots are driven by it, and so
// is the local player under the autopilot. The loop runs on the device that owns the character.
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

namespace Engine {
class NavMeshAgent;
class SceneObject;
}  // namespace Engine

namespace Ruckmoor {

class Player;

class BotBrain {
public:
    float range = 6;  ///< [Units: world units] detection radius; destinations lie within 2× and 3× it
    std::vector<Engine::Handle<Engine::SceneObject>> inRange;  ///< enemies of the last search, in query order
    Engine::Handle<Engine::NavMeshAgent> agent;
    Engine::Vec3 targetPoint{0};  ///< the current destination

    virtual ~BotBrain() = default;

    /// Refreshes `inRange` every second, from the end of the frame it starts in (a timed routine
    /// of the component that drives the character).
    Engine::Routine DetectPlayers();
    /// One search: the enemy characters whose colliders on the "Player" layer overlap `range`.
    void FindEnemies();
    /// One step of the loop: new destinations on arrival or when stuck, then aim and fire.
    void Decide();
    /// Sends the agent to a random mesh point within `spread` of `center` on the ground plane and
    /// returns it; when 30 tries find no mesh point, keeps the current destination and returns it.
    Engine::Vec3 RandomPoint(Engine::Vec3 center, float spread);

    /// Destinations given up because the character made no progress towards them.
    int32_t stuckRepicks() const { return stuckRepicks_; }

protected:
    /// The character this brain drives.
    virtual Player& Body() = 0;
    /// Turns the character (or its turret) towards `target`, keeping only the yaw.
    virtual void Face(Engine::Vec3 target) = 0;

private:
    /// The first listed enemy a line from muzzle height reaches, or null.
    Engine::SceneObject* FirstTarget();
    /// A destination on arrival with nobody in range: the flags' way every other time in capture
    /// the flag, a random point near the character otherwise.
    void PickRoamPoint();
    /// Gives up a destination the character has not come closer to for a while.
    void WatchProgress(float distance, float now);
    float MuzzleHeight();

    Engine::Vec3 watchedTarget_{0};
    float closest_ = 0;        ///< [Units: world units] nearest approach to the watched target
    float progressSince_ = 0;  ///< [Units: s of game time]
    bool flagTurn_ = false;    ///< alternates the roam destinations in capture the flag
    int32_t stuckRepicks_ = 0;
};

}  // namespace Ruckmoor
