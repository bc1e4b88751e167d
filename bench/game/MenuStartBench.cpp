// How soon the main menu is on screen after the program starts: the real executable run until
// the end of its second frame (the menu's first), windowed under an Xvfb the benchmark starts
// itself (or SDL's offscreen driver), and headless. The time runs from starting the process to
// its exit, so it is an upper bound of the menu's first frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../../tests/engine/app/TestDisplay.h"

extern char** environ;

namespace {

int RunGame(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void StartToMenu(benchmark::State& state, bool windowed) {
    const std::string dir = std::filesystem::temp_directory_path() / ("ruckmoor-menu-start-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/config.json") << "{}";
    std::vector<std::string> args = {RUCKMOOR_BINARY, "--frames", "2", "--prefs", dir + "/prefs.json",
                                     "--config", dir + "/config.json", "--log-level", "error"};
    if (!windowed) args.push_back("--headless");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (RunGame(args) != 0) return state.SkipWithError("the game did not run to its second frame");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::filesystem::remove_all(dir);
}

void BM_StartToMenuWindowed(benchmark::State& state) {
    Engine::Testing::TestDisplay display(1280, 720);
    StartToMenu(state, true);
}
void BM_StartToMenuHeadless(benchmark::State& state) { StartToMenu(state, false); }
BENCHMARK(BM_StartToMenuWindowed)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToMenuHeadless)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
