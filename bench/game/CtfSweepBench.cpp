// Capture the flag as bot matches play it: the real program, 20 seeds of `--game-mode CTF
// --bots 8 --speed 0 --exit-on-game-over`, four at a time. Whichever arena a seed draws, the
// match has both flags, and most matches see a capture.
//   BM_CtfSweep   matches = seeds played to a game over; ctf_matches = those played as CTF
//                 with_both_flags = matches whose report lists both flags (goal: all)
//                 with_captures = matches with at least one capture (goal: most)
//                 captures_per_match = captures over all matches
// The per-seed lines (scene, flags, captures, scores) go to standard error.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/apps/ChildProcess.h"

namespace {

constexpr int kSeeds = 20;
constexpr int kAtOnce = 4;

struct Sweep {
    int matches = 0, ctf = 0, bothFlags = 0, withCaptures = 0, captures = 0;
};

Ruckmoor::Testing::ChildProcess Play(const std::string& dir, int seed) {
    const std::string s = std::to_string(seed);
    return Ruckmoor::Testing::ChildProcess(
        {RUCKMOOR_BINARY, "--headless", "--play", "offline", "--game-mode", "CTF", "--bots", "8", "--speed", "0",
         "--exit-on-game-over", "--seconds", "3600", "--seed", s, "--port", "0", "--prefs", dir + "prefs" + s + ".json",
         "--config", dir + "config.json", "--log-level", "error", "--report", dir + "report" + s + ".json"},
        dir + "err" + s + ".txt");
}

void Tally(const std::string& dir, int seed, Sweep& sweep) {
    std::ifstream in(dir + "report" + std::to_string(seed) + ".json");
    const auto report = nlohmann::json::parse(in, nullptr, false);
    if (!report.is_object() || report.value("gameOver", false) != true) {
        std::fprintf(stderr, "seed %d: no game over\n", seed);
        return;
    }
    ++sweep.matches;
    sweep.ctf += report.value("gameMode", "") == "CTF";
    int captures = 0;
    std::string scores;
    for (const auto& team : report["teams"]) {
        captures += team.value("captures", 0);
        scores += (scores.empty() ? "" : ":") + std::to_string(team.value("score", 0));
    }
    const size_t flags = report["flags"].size();
    sweep.bothFlags += flags == 2;
    sweep.withCaptures += captures > 0;
    sweep.captures += captures;
    std::fprintf(stderr, "seed %2d: %-10s %s flags %zu captures %d scores %s\n", seed,
                 report.value("scene", "").c_str(), report.value("gameMode", "?").c_str(), flags, captures, scores.c_str());
}

void BM_CtfSweep(benchmark::State& state) {
    const std::string dir = "/tmp/ruckmoor-ctf-sweep-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(dir);
    // every socket of the runs stays on loopback
    std::ofstream(dir + "config.json") << R"({"net.listenAddress": "127.0.0.1", "net.advertiseAddress": "127.0.0.1",
                                             "lan.broadcastAddress": "127.0.0.1"})";
    Sweep sweep;
    for (auto _ : state) {
        sweep = {};
        for (int first = 1; first <= kSeeds; first += kAtOnce) {
            std::vector<Ruckmoor::Testing::ChildProcess> runs;
            for (int seed = first; seed < first + kAtOnce && seed <= kSeeds; ++seed) runs.push_back(Play(dir, seed));
            for (auto& run : runs) run.Wait(std::chrono::seconds(600));
            for (int seed = first; seed < first + kAtOnce && seed <= kSeeds; ++seed) Tally(dir, seed, sweep);
        }
    }
    std::filesystem::remove_all(dir);
    state.counters["matches"] = sweep.matches;
    state.counters["ctf_matches"] = sweep.ctf;
    state.counters["with_both_flags"] = sweep.bothFlags;
    state.counters["with_captures"] = sweep.withCaptures;
    state.counters["captures_per_match"] = sweep.matches ? static_cast<double>(sweep.captures) / sweep.matches : 0;
}
BENCHMARK(BM_CtfSweep)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
