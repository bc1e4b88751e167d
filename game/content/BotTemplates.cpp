#include "game/content/BotTemplates.h"

#include <deque>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/combat/PlayerBot.h"
#include "game/content/SoldierTemplate.h"

namespace Ruckmoor {

namespace {
void BuildBot(Engine::SceneObject& root, const BotTuning& t) {
    PlayerBot* bot = nullptr;
    BuildSoldier(root, [&](Engine::SceneObject& r) -> Player& { return *(bot = &r.AddComponent<PlayerBot>()); });
    bot->range = t.range;
    bot->moveSpeed = t.moveSpeed;
    // after the bot, so each frame it walks the way the bot has just decided
    auto& agent = root.AddComponent<Engine::NavMeshAgent>();
    agent.speed = t.moveSpeed;
    agent.stoppingDistance = t.stoppingDistance;
    agent.angularSpeed = t.angularSpeed;
}
}  // namespace

const std::vector<const Engine::Template*>& BotTemplates() {
    static const std::deque<Engine::Template> owned = [] {
        std::deque<Engine::Template> all;  // a deque keeps each template where it was made
        for (const BotTuning& t : kBotTuning)
            all.emplace_back(std::string(t.name), [&t](Engine::SceneObject& root) { BuildBot(root, t); });
        return all;
    }();
    static const std::vector<const Engine::Template*> templates = [] {
        std::vector<const Engine::Template*> all;
        for (const Engine::Template& t : owned) all.push_back(&t);
        return all;
    }();
    return templates;
}

}  // namespace Ruckmoor
