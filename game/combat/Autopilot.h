#pragma once
// Drives the local player with the bots' decision loop, for soak tests and demos: a navigation
// agent walks it, its turret turns to the first enemy in sight and it fires as a held aiming
// stick would. Installed on a device, it takes over the device's own character once it has one.
#include "engine/core/Component.h"
#include "game/combat/BotBrain.h"

namespace Engine {
class Device;
}

namespace Ruckmoor {

class Autopilot : public Engine::Component, public BotBrain {
public:
    /// From the next frame on, the device's local player is driven (the --autopilot flag).
    static void Install(Engine::Device& device);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

protected:
    Player& Body() override { return *player_; }
    void Face(Engine::Vec3 target) override;

private:
    Player* player_ = nullptr;
    Engine::RoutineHandle detection_;
    bool fresh_ = true;  ///< enabled again (a respawn): the walk starts over from here
};

}  // namespace Ruckmoor
