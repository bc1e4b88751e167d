// The frames a player gets: the real game drawing a 10-soldier match (the host and 9 bots in the
// yard, sky, sun shadows, haze, HUD, names over the soldiers) in a 1280x720 window under an Xvfb
// the benchmark starts itself, through the software renderer held to two threads. Run it pinned
// to two cores, as a phone-class budget: `taskset -c 0,1 build/release/bench/game/bench_match_view`.
//   BM_MatchViewFrame/shadows  fps and frame_ms of the match view (goal: fps >= 40, twice the 19.8
//                              it drew on an idle machine), from the difference of a long and a short
//                              run, so start-up and the match's loading drop out; shadows 1 with sun
//                              shadows, 0 without
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../../tests/engine/app/TestDisplay.h"
#include "tests/apps/ChildProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ViewRun {
    std::string dir = (std::filesystem::temp_directory_path() / ("ruckmoor-match-view-" + std::to_string(getpid()))).string();
    explicit ViewRun(bool shadows) {
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/config.json") << R"({"net.listenAddress": "127.0.0.1", "render.shadowMapSize": )"
                                            << (shadows ? 1024 : 0) << "}";
    }
    ~ViewRun() { std::filesystem::remove_all(dir); }
    /// Seconds the game took for `frames` frames from its start, or a negative value when it failed.
    double Run(int frames) const {
        std::filesystem::remove(dir + "/prefs.json");
        const auto begin = Clock::now();
        Ruckmoor::Testing::ChildProcess game({RUCKMOOR_BINARY, "--play", "offline", "--bots", "9", "--scene", "TDM_Yard",
                                              "--frames", std::to_string(frames), "--seed", "3", "--port", "0",
                                              "--prefs", dir + "/prefs.json", "--config", dir + "/config.json",
                                              "--log-level", "error", "--name", "Viewer"},
                                             dir + "/err.txt");
        return game.Wait(std::chrono::seconds(300)) == 0 ? std::chrono::duration<double>(Clock::now() - begin).count() : -1;
    }
};

void BM_MatchViewFrame(benchmark::State& state) {
    setenv("LP_NUM_THREADS", "2", 1);
    Engine::Testing::TestDisplay display(1280, 720);
    const ViewRun view(state.range(0) != 0);
    constexpr int kShort = 60, kLong = 240;
    double seconds = 0;
    for (auto _ : state) {
        const double shortRun = view.Run(kShort), longRun = view.Run(kLong);
        if (shortRun < 0 || longRun < 0) {
            state.SkipWithError("the game did not draw its frames");
            break;
        }
        seconds += (longRun - shortRun) / (kLong - kShort);
    }
    const double frame = seconds / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frame * 1e3;
    state.counters["fps"] = 1 / frame;
    state.SetLabel(display.how() + ", goal: fps >= 40");
}
BENCHMARK(BM_MatchViewFrame)->ArgName("shadows")->Arg(1)->Arg(0)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
