#include "game/combat/PoseGuard.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Device.h"
#include "engine/core/SceneObject.h"
#include "engine/net/NetworkTransform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/combat/Player.h"
#include "game/combat/PlayerRules.h"
#include "game/core/GameManager.h"

namespace Ruckmoor {

namespace {
float Horizontal(Engine::Vec3 a, Engine::Vec3 b) { return glm::length(Engine::Vec2(b.x - a.x, b.z - a.z)); }

Engine::Bounds Spanning(Engine::Vec3 lo, Engine::Vec3 hi) { return Engine::Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
}  // namespace

void PoseGuard::Awake() {
    scale_ = transform().localScale();
    budget_ = PlayerRules::poseBurst;
    lastFrameRealTime_ = device().time.realtimeSinceStartup;
    if (auto* sync = gameObject().GetComponent<Engine::NetworkTransform>()) sync->ownerPoseCheck = this;
}

void PoseGuard::Update() { lastFrameRealTime_ = device().time.realtimeSinceStartup; }

void PoseGuard::OnDestroy() {
    if (auto* sync = gameObject().GetComponent<Engine::NetworkTransform>(); sync && sync->ownerPoseCheck == this)
        sync->ownerPoseCheck = nullptr;
}

void PoseGuard::ExpectSpawnJump() { spawnJumpUntil_ = device().time.realtimeSinceStartup + PlayerRules::spawnJumpWindow; }

std::string PoseGuard::Refusal(const Engine::OwnerPose& accepted, const Engine::OwnerPose& next) {
    const Player* player = gameObject().GetComponent<Player>();
    if (!player || !device().settings.GetBool(kCheckSetting, true)) return {};
    const float budget = Budget(*player);
    const Engine::Vec3 off = glm::abs(next.scale - scale_);
    if (std::max({off.x, off.y, off.z}) > PlayerRules::poseScaleTolerance) return "its scale changed";
    if (!Arena().Contains(next.position)) return "outside the arena";
    if (JumpsIntoSpawnArea(*player, next.position)) {
        budget_ = PlayerRules::poseBurst;
        return {};
    }
    const float distance = Horizontal(accepted.position, next.position);
    if (distance > budget) return "faster than a soldier moves";
    if (PassesThroughWall(accepted.position, next.position)) return "through a wall";
    budget_ = budget - distance;
    return {};
}

float PoseGuard::Budget(const Player& player) {
    // the later of game time and real time: a host that falls behind real time under load must
    // not take an honest client for a fast one, nor a host that runs ahead a slow one for honest
    const float gameTime = device().time.time;
    const double realTime = device().time.realtimeSinceStartup;
    if (!clockStarted_) {
        clockStarted_ = true;
        lastGameTime_ = gameTime;
        lastRealTime_ = realTime;
    }
    const double elapsed = std::max(static_cast<double>(gameTime - lastGameTime_), realTime - lastRealTime_);
    lastGameTime_ = gameTime;
    lastRealTime_ = realTime;
    const double rate = player.moveSpeed * PlayerRules::poseSpeedTolerance;
    // the states an owner sent while this device stalled arrive in one frame: the allowance
    // grows by what the soldier could walk in that stall
    const double stall = std::max(0.0, realTime - lastFrameRealTime_);
    budget_ = static_cast<float>(std::min(PlayerRules::poseBurst + rate * stall, budget_ + rate * std::max(elapsed, 0.0)));
    return budget_;
}

bool PoseGuard::JumpsIntoSpawnArea(const Player& player, Engine::Vec3 to) const {
    if (!player.dead && device().time.realtimeSinceStartup > spawnJumpUntil_) return false;
    const GameManager* match = GameManager::GetInstance();
    if (!match || player.teamIndex < 0 || player.teamIndex >= static_cast<int>(match->teams.size())) return false;
    const Engine::SceneObject* spawn = match->teams[static_cast<size_t>(player.teamIndex.Value())].spawn.Get();
    if (!spawn) return false;
    const float m = PlayerRules::poseBoundsMargin;
    const auto* box = spawn->GetComponent<Engine::BoxCollider>();
    const Engine::Bounds area = box ? box->bounds() : Engine::Bounds{spawn->transform().position(), Engine::Vec3(0)};
    // the owner keeps the spawn's height, which may lie above or below the box
    const Engine::Vec3 lo = area.min() - Engine::Vec3(m), hi = area.max() + Engine::Vec3(m);
    return to.x >= lo.x && to.x <= hi.x && to.z >= lo.z && to.z <= hi.z &&
           std::fabs(to.y - spawn->transform().position().y) <= PlayerRules::poseHeadroom;
}

bool PoseGuard::PassesThroughWall(Engine::Vec3 from, Engine::Vec3 to) const {
    const Engine::Vec3 lift(0, PlayerRules::poseWallLift, 0);
    const float length = glm::length(to - from);
    if (length <= PlayerRules::poseWallCrossing) return false;
    auto* physics = device().FindService<Engine::PhysicsWorld>();
    if (!physics) return false;
    const Engine::LayerMask walls(1u << Engine::Layers::Default);
    const auto in = physics->Linecast(from + lift, to + lift, walls, Engine::QueryTriggers::Ignore);
    if (!in) return false;
    const auto out = physics->Linecast(to + lift, from + lift, walls, Engine::QueryTriggers::Ignore);
    // both ends stand clear of it: how much solid lies between them (a corner cut by a step
    // that a lost state made long crosses a sliver; a wall is crossed whole)
    const float crossed = length - in->distance - (out ? out->distance : 0.0f);
    return crossed > PlayerRules::poseWallCrossing;
}

const Engine::Bounds& PoseGuard::Arena() {
    if (arena_) return *arena_;
    // the solid parts the scene places (floor, walls, cover), without characters and triggers
    std::optional<Engine::Bounds> all;
    for (Engine::SceneObject* object : device().AllObjects()) {
        const auto* box = object->GetComponent<Engine::BoxCollider>();
        if (!box || !box->enabled() || box->isTrigger || box->attachedRigidbody() || object->layer() != Engine::Layers::Default) continue;
        const Engine::Bounds b = box->bounds();
        if (!all) {
            all = b;
            continue;
        }
        all = Spanning(glm::min(all->min(), b.min()), glm::max(all->max(), b.max()));
    }
    if (!all) all = Engine::Bounds{transform().position(), Engine::Vec3(1e4f)};  // an arena without walls
    // beside the walls by the margin, below the floor by the margin, above the highest part by the headroom
    const float m = PlayerRules::poseBoundsMargin;
    arena_ = Spanning(all->min() - Engine::Vec3(m), all->max() + Engine::Vec3(m, PlayerRules::poseHeadroom, m));
    return *arena_;
}

}  // namespace Ruckmoor
