#include "game/content/BotTemplates.h"

#include "engine/core/SceneObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/combat/PlayerBot.h"
#include "game/content/SoldierTemplate.h"
#include "game/content/TemplateList.h"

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
    static const TemplateList bots(kBotTuning, BuildBot);
    return bots.all();
}

}  // namespace Ruckmoor
