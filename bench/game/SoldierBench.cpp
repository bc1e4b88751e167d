// Soldiers in a match, with the real game on every device.
//   BM_SteerAimShoot     10 characters on the host steered, aimed and firing (the SGS, a shot
//                        every 0.25 s each) every frame: control_us = Move, RotateTurret and
//                        Shoot of all ten (move_us, aim_us, shoot_us apart), the moves' physics
//                        sweeps included; frame_us and idle_frame_us = whole frames with and
//                        without them (bullets in flight, transform sync ...)
//   BM_ServerShot        the server's side of one shot request (checks, pooled bullet, network
//                        spawn, ammunition, the effects' call)
//                        (goal: control_us + server_shot_us x shots per frame <= 30 us)
//   BM_Firefight         a host and 9 clients, 10 soldiers walking in circles, aiming back and
//                        forth and firing (arguments: the fire interval in ms, the aim's turn
//                        rate in degrees per second: 30 tracks a target, 90 keeps turning, so
//                        the turret's value travels ten times a second), every device at the
//                        game's 60 frames a second; after 3 s of warm-up, over 10 s:
//                        new_instances   scene objects pools had to create (goal: 0)
//                        down_Bps        bytes per second a client receives, IPv4/UDP headers
//                                        included (goal: <= 6000)
//                        up_Bps          bytes per second a client sends, counted the same way
//                                        as on the wire (goal: <= 1300), in up_datagrams_per_s
//                        max_datagram    largest datagram any device received (goal: <= 1200)
//                        down_<kind>_Bps where it goes: spawns, despawns, value changes,
//                                        calls and transform states as framed messages;
//                                        down_transport_Bps what ENet, UDP and IPv4 add
//                                        (down_datagrams_per_s datagrams)
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>

#include "engine/net/NetworkObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/Player.h"
#include "game/combat/ShotPosition.h"
#include "game/content/SoldierTemplate.h"
#include "game/presentation/Pool.h"
#include "game/presentation/PoolManager.h"
#include "tests/game/GameTestWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::GameTestWorld;

namespace {

using Clock = std::chrono::steady_clock;

Engine::Vec2 Stick(float degrees) { return {std::sin(glm::radians(degrees)), std::cos(glm::radians(degrees))}; }

// Where the soldiers of the host's benchmark walk their circles (about 4 units wide), clear of
// the arena's walls and cover and of each other.
constexpr std::array<Engine::Vec3, 10> kRings = {{{-20, 0, -20}, {-20, 0, 0}, {-20, 0, 20}, {0, 0, -20}, {0, 0, 20},
                                                  {20, 0, -20}, {20, 0, 0}, {20, 0, 20}, {-10, 0, 12}, {12, 0, -8}}};

// What one soldier's thumbs do in frame `f` (of `frameTime` seconds each): walk in circles,
// sweep the aim, keep firing. `split` (if given) adds the seconds spent in Move, RotateTurret and
// Shoot. The aim turns at `aimRate` degrees per second, back and forth over 90 degrees.
void Drive(Player& p, int index, int frame, double* split = nullptr, float aimRate = 90, float frameTime = GameTestWorld::kDt) {
    const float t = static_cast<float>(frame) * frameTime;
    const Engine::Vec2 move = Stick(std::fmod(t * 120.0f + index * 36.0f, 360.0f));
    const float sweep = std::fmod(t * aimRate, 180.0f);
    const Engine::Vec2 aim = Stick(index * 50.0f + (sweep < 90 ? sweep : 180 - sweep));
    const auto a = Clock::now();
    p.Move(move);
    const auto b = Clock::now();
    p.RotateTurret(aim);
    const auto c = Clock::now();
    p.Shoot(aim);
    if (split) {
        split[0] += std::chrono::duration<double>(b - a).count();
        split[1] += std::chrono::duration<double>(c - b).count();
        split[2] += std::chrono::duration<double>(Clock::now() - c).count();
    }
}

void ArmAll(std::vector<Player*>& soldiers, int bullet) {
    for (Player* p : soldiers) {
        p->currentBullet = bullet;
        p->ammo = bullet == 0 ? 0 : 1000000;
    }
}

int64_t PoolInstances(Engine::Device& d) {
    return GameTestWorld::On(d, [] {
        int64_t n = 0;
        for (const auto& [t, pool] : PoolManager::Pools())
            if (pool) n += pool->totalCount();
        return n;
    });
}

void BM_SteerAimShoot(benchmark::State& state) {
    GameTestWorld world(0);
    world.HostOffline();
    Engine::Device& h = world.host();
    std::vector<Player*> soldiers{GameTestWorld::LocalCharacter(h)};
    GameTestWorld::On(h, [&] {
        soldiers[0]->transform().SetPosition(kRings[0]);
        for (size_t i = 1; i < kRings.size(); ++i) {
            Engine::SceneObject& obj = h.Instantiate(SoldierTemplate(), kRings[i], Engine::QuatIdentity());
            obj.GetComponent<Engine::NetworkObject>()->Spawn(true);
            Player* p = obj.GetComponent<Player>();
            p->myName = Engine::FixedText32("Bot" + std::to_string(i));
            p->rb = obj.GetComponent<Engine::Rigidbody>();  // the server steers these, as it does bots
            soldiers.push_back(p);
        }
        ArmAll(soldiers, 3);  // the fastest weapon: a bullet every 0.25 s each
    });
    world.Step(60);
    double split[3] = {0, 0, 0};
    auto frameTime = [&](bool drive, int frames, double* controlSeconds) {
        double total = 0;
        for (int f = 0; f < frames; ++f) {
            const auto begin = Clock::now();
            if (drive) {
                Engine::Device::Scope scope(h);
                for (size_t i = 0; i < soldiers.size(); ++i) Drive(*soldiers[i], static_cast<int>(i), f, split);
            }
            const auto called = Clock::now();
            h.RunFrame(GameTestWorld::kDt);
            total += std::chrono::duration<double>(Clock::now() - begin).count();
            if (controlSeconds) *controlSeconds += std::chrono::duration<double>(called - begin).count();
        }
        return total / frames;
    };
    double control = 0, driven = 0, idle = 0;
    int frames = 0;
    for (auto _ : state) {
        driven += frameTime(true, 300, &control);
        idle += frameTime(false, 300, nullptr);
        frames += 300;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["control_us"] = control / frames * 1e6;
    state.counters["move_us"] = split[0] / frames * 1e6;
    state.counters["aim_us"] = split[1] / frames * 1e6;
    state.counters["shoot_us"] = split[2] / frames * 1e6;
    state.counters["frame_us"] = driven / n * 1e6;
    state.counters["idle_frame_us"] = idle / n * 1e6;
    state.counters["added_us"] = (driven - idle) / n * 1e6;
    int shots = 0;
    for (Player* p : soldiers) shots += p->tally().shots;
    state.counters["shots_per_s"] = shots / (frames * 2 * GameTestWorld::kDt);
}
BENCHMARK(BM_SteerAimShoot)->Iterations(3)->Unit(benchmark::kMillisecond);

// The server's side of one shot request: the checks, the pooled bullet, its network spawn and
// owner, the ammunition and the shot effects' client call.
void BM_ServerShot(benchmark::State& state) {
    GameTestWorld world(0);
    world.HostOffline();
    Engine::Device& h = world.host();
    Player& p = *GameTestWorld::LocalCharacter(h);
    GameTestWorld::On(h, [&] {
        p.currentBullet = 3;
        p.ammo = 1000000;
    });
    world.Step(30);
    const Engine::Bytes request = GameTestWorld::On(h, [&] {
        const Engine::Vec3 m = p.shotPos->position();
        return Engine::WireEncode(EncodeTenths(m.x), EncodeTenths(m.z));
    });
    double seconds = 0;
    int64_t shots = 0;
    for (auto _ : state) {
        h.RunFrame(GameTestWorld::kDt);
        h.RunFrame(GameTestWorld::kDt);  // the 0.25 s of the SGS take 8 frames; the slack lets one in
        for (int i = 0; i < 6; ++i) h.RunFrame(GameTestWorld::kDt);
        Engine::Device::Scope scope(h);
        const int before = p.tally().shots;
        const auto begin = Clock::now();
        p.ShootServerRpc.Invoke(request, Engine::RpcParams{0});
        seconds += std::chrono::duration<double>(Clock::now() - begin).count();
        shots += p.tally().shots - before;
    }
    state.counters["server_shot_us"] = shots ? seconds / static_cast<double>(shots) * 1e6 : 0;
    state.counters["accepted"] = static_cast<double>(shots) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ServerShot)->Iterations(400)->Unit(benchmark::kMicrosecond);

void BM_Firefight(benchmark::State& state) {
    const bool fast = state.range(0) == 250;
    const auto aimRate = static_cast<float>(state.range(1));
    // the game's own frame: with transform states at 30 a second, every other frame sends none
    constexpr float kFrame = 1.0f / 60;
    const int clients = 9, warmUp = static_cast<int>(3 / kFrame), frames = static_cast<int>(10 / kFrame);
    for (auto _ : state) {
        GameTestWorld world(clients, 7, {}, kFrame);
        world.enetClockFollowsFrames = true;
        world.HostOffline();
        for (int i = 0; i < clients; ++i) world.Join(i);
        std::vector<Player*> own;
        for (int d = 0; d <= clients; ++d) {
            own.push_back(GameTestWorld::LocalCharacter(world.device(d)));
            // aims in world axes: the follow camera turns with the turret, and a stick held off
            // its centre would keep turning it (players track a target instead)
            GameTestWorld::On(world.device(d), [&] { own.back()->camFollow.Reset(); });
        }
        GameTestWorld::On(world.host(), [&] {
            std::vector<Player*> onHost;
            for (Player* p : own) {
                const auto id = GameTestWorld::On(p->device(), [&] { return p->NetworkObjectId(); });
                onHost.push_back(GameTestWorld::Net(world.host()).FindSpawned(id)->gameObject().GetComponent<Player>());
            }
            ArmAll(onHost, fast ? 3 : 0);
        });
        auto run = [&](int count, int from) {
            for (int f = from; f < from + count; ++f) {
                for (int d = 0; d <= clients; ++d)
                    GameTestWorld::On(world.device(d), [&] { Drive(*own[static_cast<size_t>(d)], d, f, nullptr, aimRate, kFrame); });
                world.Step();
            }
        };
        for (int d = 0; d <= clients; ++d) GameTestWorld::On(world.device(d), [&] { own[static_cast<size_t>(d)]->ShootBegin(); });
        run(warmUp, 0);
        int64_t instances = 0;
        std::vector<Engine::TransportStats> before;
        std::vector<Engine::NetworkManager::ReceivedTally> tallies;
        for (int d = 0; d <= clients; ++d) instances -= PoolInstances(world.device(d));
        for (int i = 0; i < clients; ++i) {
            before.push_back(GameTestWorld::Net(world.client(i)).transport()->stats());
            tallies.push_back(GameTestWorld::Net(world.client(i)).received());
        }
        run(frames, warmUp);
        for (int d = 0; d <= clients; ++d) instances += PoolInstances(world.device(d));
        double down = 0, maxDatagram = 0, datagrams = 0, up = 0, upDatagrams = 0;
        std::array<double, 16> byKind{};
        for (int i = 0; i < clients; ++i) {
            const Engine::TransportStats s = GameTestWorld::Net(world.client(i)).transport()->stats();
            down += static_cast<double>(s.bytesReceived - before[static_cast<size_t>(i)].bytesReceived);
            datagrams += static_cast<double>(s.datagramsReceived - before[static_cast<size_t>(i)].datagramsReceived);
            up += static_cast<double>(s.bytesSent - before[static_cast<size_t>(i)].bytesSent);
            upDatagrams += static_cast<double>(s.datagramsSent - before[static_cast<size_t>(i)].datagramsSent);
            maxDatagram = std::max(maxDatagram, static_cast<double>(s.largestDatagramReceived));
            const auto& now = GameTestWorld::Net(world.client(i)).received();
            for (size_t k = 0; k < byKind.size(); ++k)
                byKind[k] += static_cast<double>(now.bytes[k] - tallies[static_cast<size_t>(i)].bytes[k]);
        }
        maxDatagram = std::max(maxDatagram, static_cast<double>(GameTestWorld::Net(world.host()).transport()->stats().largestDatagramReceived));
        int shots = 0;
        GameTestWorld::On(world.host(), [&] {
            for (Engine::NetworkObject* o : GameTestWorld::Net(world.host()).SpawnedObjects())
                if (const Player* p = o->gameObject().GetComponent<Player>()) shots += p->tally().shots;
        });
        const double seconds = frames * kFrame;
        state.counters["new_instances"] = static_cast<double>(instances);
        state.counters["down_Bps"] = down / clients / seconds;
        state.counters["up_Bps"] = up / clients / seconds;
        state.counters["up_datagrams_per_s"] = upDatagrams / clients / seconds;
        // where the download goes: the messages themselves, and what the transport adds
        for (const auto& [name, kind] : {std::pair{"spawn", Engine::MessageKind::Spawn},
                                         {"spawn_instance", Engine::MessageKind::SpawnInstance},
                                         {"despawn", Engine::MessageKind::Despawn},
                                         {"value", Engine::MessageKind::Value},
                                         {"call", Engine::MessageKind::Call},
                                         {"transform", Engine::MessageKind::TransformStates}})
            state.counters[std::string("down_") + name + "_Bps"] = byKind[static_cast<size_t>(kind)] / clients / seconds;
        double messages = 0;
        for (double bytes : byKind) messages += bytes;
        state.counters["down_transport_Bps"] = (down - messages) / clients / seconds;
        state.counters["down_datagrams_per_s"] = datagrams / clients / seconds;
        state.counters["max_datagram"] = maxDatagram;
        state.counters["shots_total"] = shots;
        state.SetLabel("goals: up_Bps <= 1300, down_Bps <= 6000, new_instances 0, max_datagram <= 1200");
    }
}
BENCHMARK(BM_Firefight)->Args({250, 30})->Args({750, 30})->Args({750, 90})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
