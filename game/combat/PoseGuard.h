#pragma once
// The server's check of the poses a client sends for its own soldier. The soldier stays
// owner-driven, but a pose is only taken when a soldier could have reached it: no faster than
// its move speed over the time since the last pose taken (with a catch-up allowance for jitter
// and lost states), inside the arena, not through a wall, at its own scale. Dead or just back,
// it may appear anywhere in its team's spawn area, where its owner places it.
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/net/OwnerPoseCheck.h"
#include "engine/physics/Bounds.h"

namespace Ruckmoor {

class Player;

class PoseGuard : public Engine::Component, public Engine::OwnerPoseCheck {
public:
    /// Host setting (default true); false takes every finite pose, for set-ups that place
    /// characters by hand wherever they like.
    static constexpr const char* kCheckSetting = "game.ownerPoseChecks";

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    std::string Refusal(const Engine::OwnerPose& accepted, const Engine::OwnerPose& next) override;
    /// The server brought the character back: its owner places it in the spawn area next.
    void ExpectSpawnJump();

private:
    /// Distance the character may still cover now (refilled at its speed, capped at the burst).
    float Budget(const Player& player);
    bool JumpsIntoSpawnArea(const Player& player, Engine::Vec3 to) const;
    bool PassesThroughWall(Engine::Vec3 from, Engine::Vec3 to) const;
    const Engine::Bounds& Arena();

    Engine::Vec3 scale_{1, 1, 1};
    std::optional<Engine::Bounds> arena_;
    float budget_ = 0;
    bool clockStarted_ = false;
    float lastGameTime_ = 0;
    double lastRealTime_ = 0;
    double spawnJumpUntil_ = -1e9;
    double lastFrameRealTime_ = 0;  ///< [Units: s of real time] this device's previous frame
};

}  // namespace Ruckmoor
