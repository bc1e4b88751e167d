// Bots on the host, with the real game.
//   BM_BotDecision      10 bots in two close groups of five, every one with enemies in range:
//                       decide_us_per_bot = one frame's decision step of a bot (destination
//                       on arrival, line tests, aim, the shot request) (goal: <= 20)
//   BM_BotLineTest      the line test of a bot towards an enemy 6 units off, from muzzle height
//                       (goal: <= 3 us)
//   BM_BotPathQueries   an offline match of 8 bots for 120 s of game time:
//                       paths_per_bot_s = paths searched per bot per second (goal: <= 1)
//   BM_HeadlessBotMatch the real program playing an 8-bot team match to 50 with --speed 0:
//                       x_real_time = game seconds per wall-clock second (goal: >= 200)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/nav/NavMesh.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/apps/ChildProcess.h"
#include "tests/game/combat/BotWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::BotWorld;
using Clock = std::chrono::steady_clock;

namespace {

// Two groups of five bots, a few units apart, each bot seeing the other group.
void FaceOff(BotWorld& world, const std::vector<PlayerBot*>& bots) {
    for (size_t i = 0; i < bots.size(); ++i) {
        const float side = bots[i]->teamIndex == 0 ? -2.5f : 2.5f;
        BotWorld::Place(*bots[i], {side - 12, 0, -12 + static_cast<float>(i % 5) * 1.5f});
    }
    BotWorld::On(world.host(), [&] {
        for (PlayerBot* bot : bots) bot->FindEnemies();
    });
}

void BM_BotDecision(benchmark::State& state) {
    BotWorld world(10);
    if (!world.HostWithBots(10)) return state.SkipWithError("no bots");
    // the host's own player out of the way: the bots see only each other
    BotWorld::Place(*BotWorld::LocalCharacter(world.host()), {22, 0, 22});
    const auto bots = BotWorld::Bots(world.host());
    double seconds = 0;
    int64_t decisions = 0, enemiesSeen = 0;
    for (auto _ : state) {
        FaceOff(world, bots);
        for (int frame = 0; frame < 60; ++frame) {
            BotWorld::On(world.host(), [&] {
                const auto start = Clock::now();
                for (PlayerBot* bot : bots) bot->Decide();
                seconds += std::chrono::duration<double>(Clock::now() - start).count();
                for (PlayerBot* bot : bots) enemiesSeen += static_cast<int64_t>(bot->inRange.size());
            });
            decisions += static_cast<int64_t>(bots.size());
            world.Step();
        }
    }
    state.counters["decide_us_per_bot"] = seconds / static_cast<double>(decisions) * 1e6;
    state.counters["enemies_in_range"] = static_cast<double>(enemiesSeen) / static_cast<double>(decisions);
}
BENCHMARK(BM_BotDecision)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_BotLineTest(benchmark::State& state) {
    BotWorld world(2);
    if (!world.HostWithBots(2)) return state.SkipWithError("no bots");
    const auto bots = BotWorld::Bots(world.host());
    BotWorld::Place(*bots[0], {-12, 0, -12});
    BotWorld::Place(*bots[1], {-6, 0, -12});
    BotWorld::On(world.host(), [&] {
        const auto& physics = *world.host().FindService<Engine::PhysicsWorld>();
        const float height = bots[0]->shotPos->position().y - bots[0]->transform().position().y;
        const Engine::Vec3 from = bots[0]->transform().position() + Engine::Vec3(0, height, 0);
        const Engine::Vec3 to = bots[1]->transform().position() + Engine::Vec3(0, height, 0);
        int hits = 0;
        for (auto _ : state)
            hits += physics.Linecast(from, to, Engine::LayerMask::All(), Engine::QueryTriggers::Ignore).has_value();
        state.counters["hit"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    });
}
BENCHMARK(BM_BotLineTest)->Unit(benchmark::kMicrosecond);

void BM_BotPathQueries(benchmark::State& state) {
    constexpr float kSeconds = 120;
    for (auto _ : state) {
        BotWorld world(8);
        if (!world.HostWithBots(8)) return state.SkipWithError("no bots");
        const uint64_t before = BotWorld::On(world.host(), [&] { return world.host().FindService<Engine::NavMesh>()->pathQueries(); });
        world.StepSeconds(kSeconds);
        const uint64_t after = BotWorld::On(world.host(), [&] { return world.host().FindService<Engine::NavMesh>()->pathQueries(); });
        int repicks = 0;
        for (PlayerBot* bot : BotWorld::Bots(world.host())) repicks += bot->stuckRepicks();
        state.counters["paths_per_bot_s"] = static_cast<double>(after - before) / 8 / kSeconds;
        state.counters["stuck_repicks_per_bot_min"] = repicks / 8.0 / (kSeconds / 60);
    }
}
BENCHMARK(BM_BotPathQueries)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HeadlessBotMatch(benchmark::State& state) {
    const std::string dir = "/tmp/ruckmoor-bot-bench-" + std::to_string(getpid()) + "/";
    system(("mkdir -p " + dir).c_str());
    std::ofstream(dir + "config.json") << R"({"net.listenAddress": "127.0.0.1", "net.advertiseAddress": "127.0.0.1"})";
    double gameSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        system(("rm -f " + dir + "prefs.json").c_str());
        const auto start = Clock::now();
        Ruckmoor::Testing::ChildProcess run(
            {RUCKMOOR_BINARY, "--headless", "--play", "offline", "--game-mode", "TDM", "--bots", "8", "--max-score",
             "50", "--speed", "0", "--seconds", "3600", "--exit-on-game-over", "--seed", "2024", "--port", "0",
             "--prefs", dir + "prefs.json", "--config", dir + "config.json", "--log-level", "error", "--report",
             dir + "report.json"});
        if (run.Wait(std::chrono::seconds(120)) != 0) return state.SkipWithError("the match did not end well");
        wallSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        std::ifstream in(dir + "report.json");
        const auto report = nlohmann::json::parse(in, nullptr, false);
        if (!report.is_object() || !report["gameOverAt"].is_number()) return state.SkipWithError("no game over");
        gameSeconds += report["gameOverAt"].get<double>();
    }
    state.counters["x_real_time"] = gameSeconds / wallSeconds;
    state.counters["game_s"] = gameSeconds / static_cast<double>(state.iterations());
    system(("rm -rf " + dir).c_str());
}
BENCHMARK(BM_HeadlessBotMatch)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
