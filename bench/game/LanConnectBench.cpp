// A searcher on the same segment as a LAN host: from its first broadcast (at 0 s) to being a
// connected client, and to having its player in the match. Real session managers over loopback,
// stepped at 30 frames per second; the times are the searcher's real time, which advances with
// its frames, so they include every frame the answer and the connection wait for.
//   connect_s   first broadcast -> connected client   (goal: < 2.5 s)
//   admitted_s  first broadcast -> own player spawned
#include <benchmark/benchmark.h>

#include "tests/game/LanTestWorld.h"

using Ruckmoor::Testing::GameTestWorld;
using Ruckmoor::Testing::LanWorld;

namespace {

void BM_LanSearcherConnects(benchmark::State& state) {
    double connect = 0, admitted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LanWorld lan(1);
        if (!lan.HostAfterSearch(lan.world.host())) {
            state.SkipWithError("the host did not start");
            return;
        }
        Engine::Device& searcher = lan.world.client(0);
        state.ResumeTiming();
        LanWorld::PlayLan(searcher);  // the first broadcast leaves inside this call
        const float start = LanWorld::Now(searcher);
        if (!lan.world.StepUntil([&] { return GameTestWorld::Net(searcher).IsConnectedClient(); })) {
            state.SkipWithError("the searcher did not connect");
            return;
        }
        connect += LanWorld::Now(searcher) - start;
        lan.world.StepUntil([&] { return GameTestWorld::Admitted(searcher); });
        admitted += LanWorld::Now(searcher) - start;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["connect_s"] = connect / runs;
    state.counters["admitted_s"] = admitted / runs;
}
BENCHMARK(BM_LanSearcherConnects)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
