// The traffic of a 10-soldier match as players make it: a host and 9 clients of the real game in
// one process over loopback, every soldier driven by the autopilot (the bots' decision loop: it
// walks, takes cover, turns, aims and fires), every device at the game's 60 frames a second and
// ENet's own clock following the frames, in the yard arena without bots and without an end.
// After 5 s of warm-up, over 20 s, per client, IPv4 and UDP headers included as on the wire:
//   up_Bps    bytes a client sends a second        (goal: <= 1300)
//   down_Bps  bytes a client receives a second     (goal: <= 6000)
//   up_/down_datagrams_per_s
// scripts/wire-traffic.sh plays the same match as processes in network namespaces of its own
// and counts the bytes on the wire; the two agree within a few per cent.
#include <benchmark/benchmark.h>

#include "engine/net/Transport.h"
#include "game/combat/Autopilot.h"
#include "game/core/MatchRules.h"
#include "tests/game/GameTestWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::GameTestWorld;

namespace {

constexpr float kFrame = 1.0f / 60;

void BM_AutopilotMatchTraffic(benchmark::State& state) {
    const int clients = 9, warmUp = static_cast<int>(5 / kFrame), frames = static_cast<int>(20 / kFrame);
    for (auto _ : state) {
        GameTestWorld world(clients, 11, [](Engine::Device& d, int) {
            d.settings.Set(NetworkManagerCustom::kSceneSetting, "TDM_Yard");
            d.settings.Set(std::string(MatchRules::kMaxScoreSetting), 1000000);
        }, kFrame);
        world.enetClockFollowsFrames = true;
        world.HostOffline();
        for (int i = 0; i < clients; ++i) world.Join(i);
        for (int d = 0; d <= clients; ++d) GameTestWorld::On(world.device(d), [&] { Autopilot::Install(world.device(d)); });
        world.Step(warmUp);
        std::vector<Engine::TransportStats> before;
        for (int i = 0; i < clients; ++i) before.push_back(GameTestWorld::Net(world.client(i)).transport()->stats());
        world.Step(frames);
        double up = 0, down = 0, upDatagrams = 0, downDatagrams = 0;
        for (int i = 0; i < clients; ++i) {
            const Engine::TransportStats s = GameTestWorld::Net(world.client(i)).transport()->stats();
            const Engine::TransportStats& b = before[static_cast<size_t>(i)];
            up += static_cast<double>(s.bytesSent - b.bytesSent);
            down += static_cast<double>(s.bytesReceived - b.bytesReceived);
            upDatagrams += static_cast<double>(s.datagramsSent - b.datagramsSent);
            downDatagrams += static_cast<double>(s.datagramsReceived - b.datagramsReceived);
        }
        const double perClientSecond = clients * (frames * kFrame);
        state.counters["up_Bps"] = up / perClientSecond;
        state.counters["down_Bps"] = down / perClientSecond;
        state.counters["up_datagrams_per_s"] = upDatagrams / perClientSecond;
        state.counters["down_datagrams_per_s"] = downDatagrams / perClientSecond;
        state.SetLabel("goals: up_Bps <= 1300, down_Bps <= 6000");
    }
}
BENCHMARK(BM_AutopilotMatchTraffic)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
