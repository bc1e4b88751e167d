// Fights on the host, with the real game: soldiers, bullets, damage and scoring.
//   BM_CombatPhysicsStep  one fixed physics step of the match scene with 20 soldiers walking and
//                         100 bullets in flight (refilled as they end), the bullets' contacts
//                         included: step_us (goal: <= 150)
//   BM_CombatQueries      the fight's queries in the same scene: the bounce probe's sphere
//                         sweep, a line test between soldiers and the area damage's overlap:
//                         sphere_cast_us, linecast_us, overlap_us (goal: a few us each,
//                         line test <= 3)
//   BM_HostFrame          whole host frames: 10 soldiers in two lines walking, aiming at each
//                         other and firing (the SGS), 50 bullets in flight, hits, kills,
//                         respawns and scores: frame_us (goal: <= 500), with what happened
//   BM_HeadlessMatch      the game as a process: a headless offline match of 60 s of game time
//                         at --speed 0: speed_x, game time per real time, and cpu_speed_x, game
//                         time per CPU second of the process (goal: >= 770, 1.5 times the 515
//                         that a headless device reached while it still posed rigs, turned name
//                         billboards and sent itself a datagram every frame)
//   BM_HeadlessMatchFrame the same match, per frame: frame_us
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

#include <sys/resource.h>

#include "engine/net/NetworkObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/Bullet.h"
#include "game/combat/Player.h"
#include "game/content/BulletTemplates.h"
#include "game/content/SoldierTemplate.h"
#include "game/presentation/Pool.h"
#include "game/presentation/PoolManager.h"
#include "tests/apps/ChildProcess.h"
#include "tests/game/GameTestWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::GameTestWorld;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

Engine::Vec2 Stick(float degrees) { return {std::sin(glm::radians(degrees)), std::cos(glm::radians(degrees))}; }

// The host's own soldier and `count - 1` more that the server steers, as it does bots.
std::vector<Player*> Soldiers(GameTestWorld& world, int count) {
    Engine::Device& h = world.host();
    std::vector<Player*> soldiers{GameTestWorld::LocalCharacter(h)};
    GameTestWorld::On(h, [&] {
        for (int i = 1; i < count; ++i) {
            Engine::SceneObject& obj = h.Instantiate(SoldierTemplate(), Engine::Vec3(0), Engine::QuatIdentity());
            obj.GetComponent<Engine::NetworkObject>()->Spawn(true);
            Player* p = obj.GetComponent<Player>();
            p->myName = Engine::FixedText32("Soldier" + std::to_string(i));
            p->rb = obj.GetComponent<Engine::Rigidbody>();
            soldiers.push_back(p);
        }
        GameManager& match = *GameManager::GetInstance();
        match.maxScore = 1000000;  // the fight goes on
        match.respawnTime = 1;
    });
    return soldiers;
}

// The server fires a standard bullet of `shooter` from where it stands, at `yaw`.
void ServerBullet(Player& shooter, float yaw) {
    const Engine::Vec3 at = shooter.transform().position() + Engine::Vec3(0, 1.4f, 0) + Engine::QuatFromYaw(yaw) * Engine::Vec3(0, 0, 1);
    Engine::SceneObject* bullet = PoolManager::Spawn(*BulletTemplates()[0], at, Engine::QuatFromYaw(yaw));
    if (!bullet) return;
    bullet->GetComponent<Bullet>()->owner = shooter.NetworkObjectId();
    bullet->GetComponent<Engine::NetworkObject>()->SpawnWithOwnership(shooter.OwnerClientId(), true);
}

int BulletsInFlight() {
    int n = 0;
    for (const auto& [t, pool] : PoolManager::Pools())
        if (pool && t->name().rfind("Bullet", 0) == 0) n += static_cast<int>(pool->active.size());
    return n;
}

// Dead soldiers of the server come back once their wait is over, as the owner's countdown asks.
void RespawnTheDead(const std::vector<Player*>& soldiers) {
    for (Player* p : soldiers)
        if (p->dead) p->RespawnServerRpc();
}

// 20 soldiers spread over the match scene, as the physics benchmarks place them.
std::vector<Player*> SpreadSoldiers(GameTestWorld& world) {
    const std::vector<Player*> soldiers = Soldiers(world, 20);
    GameTestWorld::On(world.host(), [&] {
        for (size_t i = 0; i < soldiers.size(); ++i)
            soldiers[i]->transform().SetPosition({-22 + 11 * static_cast<float>(i % 5), 0, -18 + 12 * static_cast<float>(i / 5)});
    });
    world.Step(10);
    return soldiers;
}

// Fires standard bullets from random soldiers in random directions until 100 fly.
void FillBullets(const std::vector<Player*>& soldiers, std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(0, 1);
    while (BulletsInFlight() < 100) {
        Player& shooter = *soldiers[static_cast<size_t>(rng() % soldiers.size())];
        if (shooter.IsAlive()) ServerBullet(shooter, unit(rng) * 360);
    }
}

void BM_CombatPhysicsStep(benchmark::State& state) {
    GameTestWorld world(0);
    world.HostOffline();
    Engine::Device& h = world.host();
    const std::vector<Player*> soldiers = SpreadSoldiers(world);
    std::mt19937 rng(5);
    Engine::Device::Scope scope(h);
    Engine::PhysicsWorld& physics = *h.FindService<Engine::PhysicsWorld>();
    double stepSeconds = 0;
    int64_t steps = 0, inFlight = 0;
    for (auto _ : state) {
        for (int k = 0; k < 30; ++k) {
            FillBullets(soldiers, rng);
            const float t = static_cast<float>(steps) * physics.fixedDeltaTime;
            for (size_t i = 0; i < soldiers.size(); ++i)
                if (soldiers[i]->IsAlive())
                    soldiers[i]->rb->MovePosition(soldiers[i]->rb->position() +
                                                  Engine::QuatFromYaw(t * 90 + static_cast<float>(i) * 18) * Engine::Vec3(0, 0, 0.16f));
            inFlight += BulletsInFlight();
            const auto begin = Clock::now();
            physics.StepFixed();
            stepSeconds += Seconds(begin);
            ++steps;
        }
        RespawnTheDead(soldiers);
        h.RunFrame(GameTestWorld::kDt);  // damage, deaths and the network (not timed)
    }
    state.counters["step_us"] = stepSeconds / static_cast<double>(steps) * 1e6;
    state.counters["bullets"] = static_cast<double>(inFlight) / static_cast<double>(steps);
    state.counters["characters"] = static_cast<double>(soldiers.size());
}
BENCHMARK(BM_CombatPhysicsStep)->Iterations(40)->Unit(benchmark::kMillisecond);

// The queries of a fight, in the match scene with its walls, cover and triggers, 20 soldiers
// and 100 bullets in flight: the bounce probe (a sphere swept along a bullet's path against
// walls), a line test between two soldiers and the area damage's sphere overlap.
void BM_CombatQueries(benchmark::State& state) {
    GameTestWorld world(0);
    world.HostOffline();
    Engine::Device& h = world.host();
    const std::vector<Player*> soldiers = SpreadSoldiers(world);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0, 1);
    Engine::Device::Scope scope(h);
    FillBullets(soldiers, rng);
    Engine::PhysicsWorld& physics = *h.FindService<Engine::PhysicsWorld>();
    physics.StepFixed();
    physics.SyncTransforms();
    const auto chest = [&](size_t i) { return soldiers[i % soldiers.size()]->transform().position() + Engine::Vec3(0, 1.4f, 0); };
    double sweep = 0, line = 0, overlap = 0;
    int64_t n = 0, sweepHits = 0, found = 0;
    for (auto _ : state) {
        for (int k = 0; k < 1000; ++k, ++n) {
            const Engine::Vec3 from = chest(static_cast<size_t>(n)), dir = Engine::QuatFromYaw(unit(rng) * 360) * Engine::Vec3(0, 0, 1);
            auto begin = Clock::now();
            sweepHits += physics.SphereCast(from, 0.12f, dir, 22, Bullet::kWallMask, Engine::QueryTriggers::Ignore).has_value();
            sweep += Seconds(begin);
            begin = Clock::now();
            benchmark::DoNotOptimize(physics.Linecast(from, chest(static_cast<size_t>(n) * 7 + 3)));
            line += Seconds(begin);
            begin = Clock::now();
            found += static_cast<int64_t>(physics.OverlapSphere(from + dir * 3.0f, 4, Bullet::kCharacterMask).size());
            overlap += Seconds(begin);
        }
    }
    const double count = static_cast<double>(n);
    state.counters["sphere_cast_us"] = sweep / count * 1e6;
    state.counters["linecast_us"] = line / count * 1e6;
    state.counters["overlap_us"] = overlap / count * 1e6;
    state.counters["sweep_hit_rate"] = static_cast<double>(sweepHits) / count;
    state.counters["overlap_found"] = static_cast<double>(found) / count;
    state.counters["colliders"] = static_cast<double>(physics.colliderCount());
}
BENCHMARK(BM_CombatQueries)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_HostFrame(benchmark::State& state) {
    GameTestWorld world(0);
    world.HostOffline();
    Engine::Device& h = world.host();
    const std::vector<Player*> soldiers = Soldiers(world, 10);
    // two lines of five, 12 units apart, facing each other
    GameTestWorld::On(h, [&] {
        for (size_t i = 0; i < soldiers.size(); ++i) {
            const bool north = i % 2 == 1;
            soldiers[i]->teamIndex = north ? 1 : 0;
            soldiers[i]->transform().SetPosition({-16 + 8 * static_cast<float>(i / 2), 0, north ? 6.0f : -6.0f});
            soldiers[i]->currentBullet = 3;
            soldiers[i]->ammo = 1000000;
        }
    });
    world.Step(10);
    std::mt19937 rng(9);
    double frameSeconds = 0;
    int64_t frames = 0, inFlight = 0;
    for (auto _ : state) {
        for (int k = 0; k < 300; ++k, ++frames) {
            const auto begin = Clock::now();
            {
                Engine::Device::Scope scope(h);
                const float t = static_cast<float>(frames) * GameTestWorld::kDt;
                for (size_t i = 0; i < soldiers.size(); ++i) {
                    Player& p = *soldiers[i];
                    const float facing = p.teamIndex == 1 ? 180.0f : 0.0f;
                    p.Move(Stick(std::sin(t * 2 + static_cast<float>(i)) > 0 ? 90.0f : 270.0f));
                    p.RotateTurret(Stick(facing + 25 * std::sin(t * 3 + static_cast<float>(i))));
                    p.Shoot();
                }
                // more shots than the rifles fire keep 50 bullets in the air
                while (BulletsInFlight() < 50) {
                    Player& shooter = *soldiers[static_cast<size_t>(rng() % soldiers.size())];
                    if (shooter.IsAlive()) ServerBullet(shooter, (shooter.teamIndex == 1 ? 180.0f : 0.0f) + static_cast<float>(rng() % 60) - 30);
                }
                RespawnTheDead(soldiers);
            }
            h.RunFrame(GameTestWorld::kDt);
            frameSeconds += Seconds(begin);
            inFlight += GameTestWorld::On(h, [] { return BulletsInFlight(); });
        }
    }
    int kills = 0, damage = 0;
    for (const Player* p : soldiers) kills += p->kills, damage += p->damageDealt;
    const GameManager& match = *GameTestWorld::On(h, [] { return GameManager::GetInstance(); });
    state.counters["frame_us"] = frameSeconds / static_cast<double>(frames) * 1e6;
    state.counters["bullets"] = static_cast<double>(inFlight) / static_cast<double>(frames);
    state.counters["kills"] = kills;
    state.counters["damage"] = damage;
    state.counters["score"] = match.score[0] + match.score[1];
}
BENCHMARK(BM_HostFrame)->Iterations(4)->Unit(benchmark::kMillisecond);

// A directory with the settings and the input script of a headless offline fight, removed after.
struct FightFiles {
    const std::string dir = "/tmp/ruckmoor-bench-" + std::to_string(getpid()) + "/";
    FightFiles() {
        std::system(("mkdir -p " + dir).c_str());
        std::ofstream(dir + "config.json") << R"({"net.listenAddress": "127.0.0.1", "net.advertiseAddress": "127.0.0.1"})";
        // walk in a square and keep the aim stick held, turning
        std::ofstream script(dir + "fight.txt");
        for (int s = 1; s < 60; s += 4)
            script << s << " move 0 1\n" << s + 1 << " move 1 0\n" << s + 2 << " move 0 -1\n" << s + 3 << " move -1 0\n";
        for (int s = 1; s < 60; s += 2) script << s << " aim 1 0\n" << s + 1 << " aim 0 1\n";
    }
    ~FightFiles() { std::system(("rm -rf " + dir).c_str()); }

    /// Runs the game unpaced until `limit` (e.g. "--seconds", "60"); the real time taken, or a
    /// negative value when the run failed.
    double Run(const std::string& limitFlag, const std::string& limit, double* cpuSeconds = nullptr) const {
        const double cpuBefore = ChildrenCpuSeconds();
        const auto begin = Clock::now();
        Ruckmoor::Testing::ChildProcess run(
            {RUCKMOOR_BINARY, "--headless", "--play", "offline", "--port", "0", limitFlag, limit, "--speed", "0",
             "--prefs", dir + "prefs.json", "--config", dir + "config.json", "--log-level", "error",
             "--input-script", dir + "fight.txt", "--name", "Bench"},
            dir + "err.txt");
        const bool ok = run.Wait() == 0;
        if (cpuSeconds) *cpuSeconds = ChildrenCpuSeconds() - cpuBefore;
        return ok ? Seconds(begin) : -1;
    }
    static double ChildrenCpuSeconds() {
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
        return seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
};

void BM_HeadlessMatch(benchmark::State& state) {
    const FightFiles files;
    double gameSeconds = 0, realSeconds = 0, cpuSeconds = 0;
    for (auto _ : state) {
        double cpu = 0;
        const double took = files.Run("--seconds", "60", &cpu);
        if (took < 0) {
            state.SkipWithError("the game did not finish its run");
            break;
        }
        realSeconds += took;
        cpuSeconds += cpu;
        gameSeconds += 60;
    }
    state.counters["speed_x"] = gameSeconds / realSeconds;
    state.counters["cpu_speed_x"] = gameSeconds / cpuSeconds;
    state.SetLabel("goal: speed_x >= 770");
}
BENCHMARK(BM_HeadlessMatch)->Iterations(3)->Unit(benchmark::kMillisecond);

// One frame of the headless offline match (bots, HUD laid out, no drawing): the difference of a
// long and a short run over the frames between them, so start-up and shut-down drop out.
void BM_HeadlessMatchFrame(benchmark::State& state) {
    constexpr int kShort = 600, kLong = 18600;
    const FightFiles files;
    double frameSeconds = 0;
    for (auto _ : state) {
        const double shortRun = files.Run("--frames", std::to_string(kShort));
        const double longRun = files.Run("--frames", std::to_string(kLong));
        if (shortRun < 0 || longRun < 0) {
            state.SkipWithError("the game did not finish its run");
            break;
        }
        frameSeconds += (longRun - shortRun) / (kLong - kShort);
    }
    state.counters["frame_us"] = frameSeconds / static_cast<double>(state.iterations()) * 1e6;
}
BENCHMARK(BM_HeadlessMatchFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
