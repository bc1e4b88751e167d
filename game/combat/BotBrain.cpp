#include "game/combat/BotBrain.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/Device.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/combat/BotRules.h"
#include "game/combat/Player.h"
#include "game/combat/TeamFlagBoard.h"
#include "game/core/GameManager.h"

namespace Ruckmoor {

Engine::Routine BotBrain::DetectPlayers() {
    co_await Engine::EndOfFrame{};
    for (;;) {
        FindEnemies();
        co_await Engine::WaitForSeconds{BotRules::detectInterval};
    }
}

void BotBrain::FindEnemies() {
    inRange.clear();
    Player& self = Body();
    const Engine::PhysicsWorld* physics = self.device().FindService<Engine::PhysicsWorld>();
    if (!physics) return;
    const Engine::LayerMask players = Engine::Layers::GetMask({"Player"});
    for (Engine::Collider* collider : physics->OverlapSphere(self.transform().position(), range, players)) {
        Engine::SceneObject& object = collider->gameObject();
        const Player* other = object.GetComponent<Player>();
        // the bot's own team, the bot itself included, is no enemy
        if (!other || other->teamIndex == self.teamIndex) continue;
        const Engine::Handle<Engine::SceneObject> entry(&object);
        if (std::find(inRange.begin(), inRange.end(), entry) == inRange.end()) inRange.push_back(entry);
    }
}

void BotBrain::Decide() {
    Engine::NavMeshAgent* nav = agent.Get();
    if (!nav) return;
    Player& self = Body();
    const Engine::Vec3 here = self.transform().position();
    const float distance = glm::length(targetPoint - here);
    const bool arrived = distance < nav->stoppingDistance + BotRules::arrivalSlack;
    if (!arrived) WatchProgress(distance, self.device().time.time);

    const auto first = std::find_if(inRange.begin(), inRange.end(), [](const auto& h) { return h.Get() != nullptr; });
    if (first != inRange.end()) {
        if (arrived) RandomPoint(first->Get()->transform().position(), BotRules::chaseSpread * range);
        if (const Engine::SceneObject* target = FirstTarget()) {
            nav->updateRotation = false;  // while it faces the enemy, the walk must not turn it back
            Face(target->transform().position());
            self.Shoot();
            return;
        }
    } else if (arrived) {
        PickRoamPoint();
    }
    nav->updateRotation = true;
}

Engine::Vec3 BotBrain::RandomPoint(Engine::Vec3 center, float spread) {
    Player& self = Body();
    const Engine::NavMesh* mesh = self.device().FindService<Engine::NavMesh>();
    Engine::NavMeshAgent* nav = agent.Get();
    if (!mesh || !nav) return targetPoint;
    Engine::Random& random = self.device().random;
    for (int attempt = 0; attempt < BotRules::randomPointAttempts; ++attempt) {
        // on the ground plane: sideways and forwards, never up into the air
        const glm::vec2 u = random.InsideUnitCircle();
        const Engine::Vec3 candidate = center + Engine::Vec3(u.x * spread, 0, u.y * spread);
        if (const auto onMesh = mesh->SamplePosition(candidate, BotRules::meshSearchDistance)) {
            targetPoint = *onMesh;
            nav->SetDestination(targetPoint);
            return targetPoint;
        }
    }
    return targetPoint;  // nothing walkable near: keep going where it went (never to the origin)
}

Engine::SceneObject* BotBrain::FirstTarget() {
    const Player& self = Body();
    const Engine::PhysicsWorld* physics = self.device().FindService<Engine::PhysicsWorld>();
    if (!physics) return nullptr;
    // from muzzle height: from the feet the line would meet the floor it starts on
    const Engine::Vec3 lift(0, MuzzleHeight(), 0);
    const Engine::Vec3 from = self.transform().position() + lift;
    for (const auto& entry : inRange) {
        Engine::SceneObject* enemy = entry.Get();
        if (!enemy) continue;
        // anything the line meets counts, a wall as much as the enemy itself; a line that meets
        // nothing passes an enemy whose collider is gone (dead or hidden since the last search)
        if (physics->Linecast(from, enemy->transform().position() + lift, Engine::LayerMask::All(),
                              Engine::QueryTriggers::Ignore))
            return enemy;
    }
    return nullptr;
}

void BotBrain::PickRoamPoint() {
    Player& self = Body();
    const GameManager* match = GameManager::GetInstance();
    flagTurn_ = !flagTurn_;
    if (match && match->mode().BotsSeekFlags() && flagTurn_) {
        const TeamFlagBoard& board = TeamFlagBoard::Current();
        const int team = self.teamIndex;
        const bool carrying = board.CarriedBy(self.NetworkObjectId()) != nullptr;
        const TeamFlagSite* goal = carrying ? board.FlagOf(team) : board.EnemyFlagOf(team);
        if (goal) {
            RandomPoint(carrying ? goal->FlagHome() : goal->FlagPosition(), BotRules::objectiveSpread);
            return;
        }
        if (carrying && team >= 0 && team < static_cast<int>(match->teams.size()))
            if (const Engine::SceneObject* base = match->teams[static_cast<size_t>(team)].spawn.Get()) {
                RandomPoint(base->transform().position(), BotRules::objectiveSpread);
                return;
            }
    }
    RandomPoint(self.transform().position(), BotRules::roamSpread * range);
}

void BotBrain::WatchProgress(float distance, float now) {
    if (targetPoint != watchedTarget_) {
        watchedTarget_ = targetPoint;
        closest_ = distance;
        progressSince_ = now;
        return;
    }
    if (distance < closest_ - BotRules::progressStep) {
        closest_ = distance;
        progressSince_ = now;
        return;
    }
    // an agent without a path has given up: the way ended short of the point, or a teleport
    // dropped it; otherwise the character is blocked, or the point lies out of reach
    const Engine::NavMeshAgent* nav = agent.Get();
    const bool givenUp = nav && !nav->hasPath() && !nav->pathPending();
    if (now - progressSince_ < (givenUp ? BotRules::givenUpTime : BotRules::stuckTime)) return;
    ++stuckRepicks_;
    Player& self = Body();
    RandomPoint(self.transform().position(), BotRules::roamSpread * range);
    watchedTarget_ = targetPoint;
    closest_ = glm::length(targetPoint - self.transform().position());
    progressSince_ = now;
}

float BotBrain::MuzzleHeight() {
    const Player& self = Body();
    if (!self.shotPos) return BotRules::eyeHeight;
    return self.shotPos->position().y - self.transform().position().y;
}

}  // namespace Ruckmoor
