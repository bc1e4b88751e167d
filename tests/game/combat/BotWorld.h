#pragma once
// A host with `bots` bots (and `clients` clients that have not joined yet), plus helpers to list
// a device's bots, to run whole seconds and to place characters where a test needs them.
#include <vector>

#include "engine/core/Device.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/combat/BotSpawner.h"
#include "game/combat/PlayerBot.h"
#include "tests/game/GameTestWorld.h"

namespace Ruckmoor::Testing {

class BotWorld : public GameTestWorld {
public:
    explicit BotWorld(int bots, int clients = 0, uint64_t seed = 7)
        : GameTestWorld(clients, seed, [bots](Engine::Device& d, int i) {
              if (i == 0) d.settings.Set(BotSpawner::kCountSetting, bots);
          }) {}

    /// Hosts offline and runs until `count` bots are spawned and named on the host.
    bool HostWithBots(int count) {
        HostOffline();
        return StepUntil([&] { return NamedBots(host()) >= count; }, 300);
    }

    /// The bots spawned on `d`, active or not, in creation order.
    static std::vector<PlayerBot*> Bots(Engine::Device& d) {
        return On(d, [&] {
            std::vector<PlayerBot*> bots;
            for (Engine::SceneObject* obj : d.AllObjects())
                if (auto* bot = obj->GetComponent<PlayerBot>(); bot && bot->IsSpawned()) bots.push_back(bot);
            return bots;
        });
    }
    static int NamedBots(Engine::Device& d) {
        int named = 0;
        for (PlayerBot* bot : Bots(d))
            if (!On(d, [&] { return bot->myName.Value().empty(); })) ++named;
        return named;
    }
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds / kDt + 0.5f)); }

    /// Puts a server-side character at `position` at once (agent and physics included).
    static void Place(Player& p, Engine::Vec3 position) {
        On(p.device(), [&] {
            if (auto* agent = p.gameObject().GetComponent<Engine::NavMeshAgent>(); agent && agent->isActiveAndEnabled())
                agent->Warp(position);
            else
                p.transform().SetPosition(position);
            p.device().FindService<Engine::PhysicsWorld>()->SyncTransforms();
        });
    }
};

}  // namespace Ruckmoor::Testing
