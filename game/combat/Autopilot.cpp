#include "game/combat/Autopilot.h"

#include <cmath>

#include <glm/trigonometric.hpp>

#include "engine/core/Device.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/combat/BotRules.h"
#include "game/combat/Player.h"
#include "game/core/GameManager.h"

namespace Ruckmoor {

namespace {
// Puts the autopilot on the device's local player as soon as there is one. It looks after the
// network has delivered the frame's spawns, so the character is driven from its first frame.
class AutopilotInstaller : public Engine::DeviceService {
public:
    void Receive() override {
        const GameManager* match = GameManager::GetInstance();
        Player* local = match ? match->localPlayer.Get() : nullptr;
        if (local && !local->gameObject().GetComponent<Autopilot>()) local->gameObject().AddComponent<Autopilot>();
    }
};
}  // namespace

void Autopilot::Install(Engine::Device& device) {
    if (!device.FindService<AutopilotInstaller>()) device.AddService<AutopilotInstaller>();
}

void Autopilot::Awake() {
    player_ = gameObject().GetComponent<Player>();
    if (!player_) {
        SetEnabled(false);
        return;
    }
    range = BotRules::autopilotRange;
    auto* nav = gameObject().GetComponent<Engine::NavMeshAgent>();
    if (!nav) nav = &gameObject().AddComponent<Engine::NavMeshAgent>();
    nav->speed = player_->moveSpeed;
    nav->stoppingDistance = BotRules::autopilotStoppingDistance;
    nav->angularSpeed = BotRules::autopilotAngularSpeed;
    agent = nav;
}

void Autopilot::OnEnable() {
    fresh_ = true;
    if (player_ && !detection_.IsRunning()) detection_ = StartRoutine(DetectPlayers());
}

void Autopilot::Update() {
    if (!player_ || !player_->IsOwner()) return;
    if (Player::MatchOver()) {
        if (Engine::NavMeshAgent* nav = agent.Get()) nav->Stop();
        return;
    }
    if (!player_->IsAlive()) return;
    if (fresh_) {
        // a respawn put the character elsewhere: it has arrived where it stands now
        fresh_ = false;
        targetPoint = transform().position();
        if (Engine::NavMeshAgent* nav = agent.Get()) nav->ResetPath();
    }
    Decide();
}

void Autopilot::Face(Engine::Vec3 target) {
    const Engine::Vec3 to = target - transform().position();
    if (to.x * to.x + to.z * to.z < 1e-10f) return;
    // the stick a thumb would hold towards the enemy, read in the view's frame: the turret turns
    // and its aim is sent
    const float stickYaw = glm::radians(glm::degrees(std::atan2(to.x, to.z)) - player_->CameraYaw());
    player_->RotateTurret(Engine::Vec2(std::sin(stickYaw), std::cos(stickYaw)));
}

}  // namespace Ruckmoor
