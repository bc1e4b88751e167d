// Steering and aiming of a character, on the device that owns it, and the turret's way to the
// server. The owner turns and moves its character itself; its pose reaches the other devices
// through the character's transform synchroniser, its aim through `turretRotation`.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Device.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Slider.h"
#include "game/combat/Aiming.h"
#include "game/combat/Player.h"
#include "game/combat/SoldierStates.h"
#include "game/core/GameManager.h"
#include "game/presentation/FollowTarget.h"

namespace Ruckmoor {

bool Player::MatchOver() {
    const GameManager* match = GameManager::GetInstance();
    // the score list arrives with the match manager's spawn; until then no team can have won
    return match && match->score.Count() >= static_cast<int>(match->teams.size()) && match->IsGameOver();
}

bool Player::CanAct() const { return IsAlive() && !MatchOver(); }

void Player::BindCamera() {
    const Engine::Camera* camera = Engine::Camera::main();
    FollowTarget* follow = camera ? camera->gameObject().GetComponent<FollowTarget>() : nullptr;
    camFollow = follow;
    if (follow && turret) follow->target = &turret->gameObject();
}

float Player::CameraYaw() const {
    const FollowTarget* follow = camFollow.Get();
    // the controls turn with the view; without a follow camera (headless tools) the world is the view
    return follow && follow->camTransform ? follow->camTransform->eulerAngles().y : 0.0f;
}

float Player::SteeringFeel() const {
    const Engine::Slider* feel = steeringFeel.Get();
    return feel ? feel->value() : PlayerRules::defaultSteeringFeel;
}

void Player::Move(Engine::Vec2 direction) {
    if (!CanAct()) return;
    const float dt = device().time.deltaTime;
    if (HasDirection(direction)) {
        const float desiredYaw = StickAngle(direction) + CameraYaw();
        const float fraction = std::clamp(SteeringFeel() * PlayerRules::steeringScale * dt, 0.0f, 1.0f);
        transform().SetRotation(glm::slerp(transform().rotation(), Engine::QuatFromYaw(desiredYaw), fraction));
    }
    // the centre of the stick still walks: speed does not depend on how far the thumb is pushed
    if (Engine::Rigidbody* body = rb.Get()) body->MovePosition(body->position() + transform().forward() * moveSpeed * dt);
    if (Engine::Animator* a = anim.Get(); a && a->GetCurrentAnimatorStateInfo(0).IsName(SoldierStates::idle))
        a->Play(SoldierStates::walk);
}

void Player::MoveEnd() {
    if (!CanAct()) return;
    if (Engine::Rigidbody* body = rb.Get()) {
        body->velocity = Engine::Vec3(0);
        body->angularVelocity = Engine::Vec3(0);
    }
    if (Engine::Animator* a = anim.Get(); a && a->GetCurrentAnimatorStateInfo(0).IsName(SoldierStates::walk))
        a->Play(SoldierStates::idle);
}

void Player::RotateTurret(Engine::Vec2 direction) {
    if (!CanAct() || !HasDirection(direction)) return;
    const int newRotation = static_cast<int>(StickAngle(direction) + CameraYaw());  // 0 to 719
    const float now = device().time.time;
    if (now >= nextRotate && std::abs(TurretDelta(heldTurretRotation_, newRotation)) > PlayerRules::turretSendThreshold) {
        nextRotate = now + sendRate;
        heldTurretRotation_ = newRotation;
        if (IsServer()) turretRotation = newRotation;  // the host's own aim is the replicated write
        RotateTurretServerRpc(newRotation);
    }
    TurnTurret(newRotation);
}

void Player::ReceiveTurretRotation(uint64_t, int32_t newRotation) {
    // any whole number of degrees is a yaw (the payload is an integer, so always finite): the
    // sticks' own range stays as sent, anything else wraps into one turn
    turretRotation = WrapTurretRotation(newRotation);
}

}  // namespace Ruckmoor
