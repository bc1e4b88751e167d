// Collectibles in a capture-the-flag match, on the host.
//   BM_CollectibleFrame  10 soldiers the server owns run back and forth between two spawn points
//                        each (every power-up spot and both flags are on someone's way); they
//                        are wounded, unshielded and disarmed as soon as a power-up changed them,
//                        so each power-up is used again as soon as it is back (1 s after its
//                        use), and every 2 s the flags' carriers fall; after 5 s of warm-up,
//                        over 20 s:
//                        frame_us         host frames with every spawn point placing
//                        bare_frame_us    the same frames with the spawn points emptied
//                        added_us         the difference: trigger contacts, the rules, the
//                                         spawners, their calls and the carried list (goal <= 10)
//                        uses_per_s, flag_moves_per_s   what the run exercised
//                        new_instances    objects the collectible pools made after warm-up (goal 0)
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>

#include "engine/net/NetworkObject.h"
#include "game/collectibles/Collectible.h"
#include "game/collectibles/ObjectSpawner.h"
#include "game/combat/Player.h"
#include "game/content/CollectibleTemplates.h"
#include "game/content/SoldierTemplate.h"
#include "game/core/GameManager.h"
#include "game/core/NetworkManagerCustom.h"
#include "game/presentation/Pool.h"
#include "game/presentation/PoolManager.h"
#include "tests/game/GameTestWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::GameTestWorld;

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kLap = 3.0f;  ///< [Units: s] from one end of a soldier's run to the other and back
constexpr int kBusyRespawn = 1;  ///< [Units: s] every spawn point's delay in the run

// Each soldier's two ends, spawn points of the harbour among them; red soldiers (even) run to the
// blue flag, blue ones (odd) to the red flag, so flags travel.
struct Run {
    Engine::Vec3 from, to;
};
constexpr std::array<Run, 10> kRuns = {{
    {{-22, 0, 8}, {-6, 0, 4}},         {{22, 0, -8}, {6, 0, -4}},       {{-28.5f, 0, 28.5f}, {0, 0, 16}},
    {{28.5f, 0, -28.5f}, {0, 0, -16}}, {{28.5f, 0, 28.5f}, {20, 0, 24}}, {{-28.5f, 0, -28.5f}, {-20, 0, -24}},
    {{-6, 0, 4}, {-22, 0, 8}},         {{6, 0, -4}, {22, 0, -8}},       {{0, 0, 16}, {-28.5f, 0, 28.5f}},
    {{0, 0, -16}, {28.5f, 0, -28.5f}},
}};

struct Match {
    GameTestWorld world{0, 7, [](Engine::Device& d, int) { d.settings.Set(NetworkManagerCustom::kSceneSetting, "CTF_Harbor"); }};
    std::vector<Player*> soldiers;

    explicit Match(bool withCollectibles) {
        world.HostOffline();
        world.Step(3);
        Engine::Device& h = world.host();
        GameTestWorld::On(h, [&] {
            for (size_t i = 0; i < kRuns.size(); ++i) {
                Engine::SceneObject& obj = h.Instantiate(SoldierTemplate(), kRuns[i].from, Engine::QuatIdentity());
                obj.GetComponent<Engine::NetworkObject>()->Spawn(true);
                Player* p = obj.GetComponent<Player>();
                p->myName = Engine::FixedText32("Runner" + std::to_string(i));
                p->teamIndex = static_cast<int>(i % 2);
                soldiers.push_back(p);
            }
            for (ObjectSpawner* s : ObjectSpawner::All()) {
                s->respawnTime = kBusyRespawn;  // far busier than the arena's own delays
                if (withCollectibles) continue;
                s->respawn = false;
                if (s->obj) s->DestroyClientRpc();
            }
        });
        world.Step(3);
    }

    /// One host frame of the run; `seconds` is the run's own clock.
    double Frame(int frame) {
        Engine::Device& h = world.host();
        const float t = static_cast<float>(frame) * GameTestWorld::kDt;
        const auto begin = Clock::now();
        {
            Engine::Device::Scope scope(h);
            const float phase = std::fmod(t, kLap) / kLap;
            const float along = phase < 0.5f ? phase * 2 : 2 - phase * 2;
            for (size_t i = 0; i < soldiers.size(); ++i) {
                Player& p = *soldiers[i];
                p.transform().SetPosition(kRuns[i].from + (kRuns[i].to - kRuns[i].from) * along);
                // ready for the next power-up of every kind
                if (p.health == p.maxHealth) p.health = 1;
                if (p.shield != 0) p.shield = 0;
                if (p.currentBullet != 0) p.currentBullet = 0;
            }
            if (frame % 60 == 0)
                for (Player* p : soldiers) GameManager::GetInstance()->DropCarriedCollectibles(p->gameObject());
        }
        h.RunFrame(GameTestWorld::kDt);
        return std::chrono::duration<double>(Clock::now() - begin).count();
    }

    int64_t CollectibleInstances() {
        return GameTestWorld::On(world.host(), [] {
            int64_t n = 0;
            for (const auto& [t, pool] : PoolManager::Pools())
                if (pool && FindCollectibleTuning(t->name())) n += pool->totalCount();
            return n;
        });
    }
    uint64_t Count(uint64_t SpawnerTally::*field) {
        return GameTestWorld::On(world.host(), [&] {
            uint64_t n = 0;
            for (const ObjectSpawner* s : ObjectSpawner::All()) n += s->tally().*field;
            return n;
        });
    }
};

void BM_CollectibleFrame(benchmark::State& state) {
    constexpr int warmUp = 150, frames = 600;
    double full = 0, bare = 0;
    int64_t newInstances = 0;
    uint64_t uses = 0, flagMoves = 0;
    for (auto _ : state) {
        Match with(true), without(false);
        for (int f = 0; f < warmUp; ++f) with.Frame(f), without.Frame(f);
        const int64_t instances = with.CollectibleInstances();
        const uint64_t usedBefore = with.Count(&SpawnerTally::used);
        const uint64_t movesBefore = with.Count(&SpawnerTally::pickups) + with.Count(&SpawnerTally::drops);
        for (int f = warmUp; f < warmUp + frames; ++f) {
            full += with.Frame(f);
            bare += without.Frame(f);
        }
        newInstances += with.CollectibleInstances() - instances;
        uses += with.Count(&SpawnerTally::used) - usedBefore;
        flagMoves += with.Count(&SpawnerTally::pickups) + with.Count(&SpawnerTally::drops) - movesBefore;
    }
    const double n = static_cast<double>(state.iterations()) * frames;
    const double seconds = n * GameTestWorld::kDt;
    state.counters["frame_us"] = full / n * 1e6;
    state.counters["bare_frame_us"] = bare / n * 1e6;
    state.counters["added_us"] = (full - bare) / n * 1e6;
    state.counters["uses_per_s"] = static_cast<double>(uses) / seconds;
    state.counters["flag_moves_per_s"] = static_cast<double>(flagMoves) / seconds;
    state.counters["new_instances"] = static_cast<double>(newInstances);
}
BENCHMARK(BM_CollectibleFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
