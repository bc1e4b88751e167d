#include "game/combat/BotSpawner.h"

#include <algorithm>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkObject.h"
#include "game/combat/BotRules.h"
#include "game/combat/PlayerBot.h"
#include "game/core/Enums.h"
#include "game/core/GameManager.h"
#include "game/core/PrefsKeys.h"

namespace Ruckmoor {

void BotSpawner::Awake() {
    const int mode = device().prefs.GetInt(PrefsKeys::networkMode, static_cast<int>(NetworkMode::Online));
    const Engine::NetworkManager* net = device().FindService<Engine::NetworkManager>();
    const bool server = net && net->IsServer();
    if (mode == static_cast<int>(NetworkMode::Online)) {
        if (server) maxBots = device().random.Range(BotRules::fewestOnlineBots, BotRules::mostOnlineBots + 1);
    } else if (mode == static_cast<int>(NetworkMode::Offline)) {
        // a negative number is no choice: the arena's stands
        if (const int chosen = device().settings.GetInt(kCountSetting, -1); chosen >= 0) maxBots = chosen;
    }
    // LAN games have no bots, and only the server can create networked objects: a client that
    // joined with an offline mode stored must not try
    if ((mode != static_cast<int>(NetworkMode::Online) && mode != static_cast<int>(NetworkMode::Offline)) || !server)
        SetEnabled(false);
}

void BotSpawner::Start() { StartRoutine(SpawnBots()); }

Engine::Routine BotSpawner::SpawnBots() {
    co_await Engine::WaitForSeconds{BotRules::firstSpawnDelay};
    for (int i = 0; i < maxBots; ++i) {
        SpawnOne();
        co_await Engine::WaitForSeconds{BotRules::spawnInterval};
    }
}

void BotSpawner::SpawnOne() {
    GameManager* match = GameManager::GetInstance();
    if (templates.empty() || !match) {
        Engine::LogError("BotSpawner: no bot templates or no match manager; no bot created", gameObject().name());
        return;
    }
    const Engine::Template* chosen = templates[static_cast<size_t>(device().random.Range(0, static_cast<int>(templates.size())))];
    Engine::SceneObject& bot = device().Instantiate(*chosen, Engine::Vec3(0), Engine::QuatIdentity());
    auto* player = bot.GetComponent<PlayerBot>();
    auto* netObject = bot.GetComponent<Engine::NetworkObject>();
    if (!player || !netObject) {
        Engine::LogError("BotSpawner: template " + chosen->name() + " is not a networked bot", gameObject().name());
        device().Destroy(bot);
        return;
    }
    netObject->SpawnWithOwnership(Engine::kServerClientId, false);
    const int team = match->GetTeamFill();
    player->teamIndex = team;
    match->size.Set(team, match->size[team] + 1);
    ++spawned_;
}

void BotSpawner::RegisterComponent() {
    // {"type": "BotSpawner", "maxBots": 5, "templates": ["BotRifleman", "BotScout"]}
    Engine::ComponentFactory::Register("BotSpawner", [](Engine::SceneObject& obj, const nlohmann::json& j,
                                                        Engine::SceneLoadContext&) {
        auto templates = Engine::ReadTemplates(j, "templates", "bot");
        const int maxBots = Engine::ReadInt(j, "maxBots", 0);
        if (maxBots < 0) throw Engine::SceneFileError("field \"maxBots\" must not be negative");
        auto& spawner = obj.AddComponent<BotSpawner>();
        spawner.maxBots = maxBots;
        spawner.templates = std::move(templates);
    });
}

}  // namespace Ruckmoor
