/*
 * Times the three navigation calls a game leans on: building the mesh, snapping a point to it and
 * finding a path. Each benchmark makes its own NavArena, whose constructor builds the mesh once
 * before timing starts, so the queries always have a mesh to work on.
 */
#include <benchmark/benchmark.h>

#include "Arena.h"
#include "engine/nav/NavMesh.h"

using namespace Engine;
using namespace Engine::bench;

namespace {

struct NavArena : Arena {
    // Initialised after the Arena base, which owns the device, and before the constructor body
    // that builds.
    NavMesh& nav = device.AddService<NavMesh>();
    NavArena() {
        if (!nav.Build(device, NavMeshSettings{})) throw std::runtime_error("the arena's mesh did not build");
    }
};

// target: under 50 ms, once per scene load
void BM_NavMeshBuild(benchmark::State& state) {
    NavArena arena;
    for (auto _ : state) benchmark::DoNotOptimize(arena.nav.Build(arena.device, NavMeshSettings{}));
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond);

// target: under 5 us
void BM_SamplePositionWithin1(benchmark::State& state) {
    NavArena arena;
    std::vector<Vec3> points;
    // Drawn before the loop so that random numbers are not timed.
    for (int i = 0; i < 256; ++i) points.emplace_back(arena.Uniform(-29, 29), arena.Uniform(-0.5f, 1.5f), arena.Uniform(-29, 29));
    size_t i = 0, found = 0;
    for (auto _ : state) {
        const auto p = arena.nav.SamplePosition(points[i++ % points.size()], 1);
        found += p.has_value();
        benchmark::DoNotOptimize(p);
    }
    // kAvgIterations divides by the iteration count, giving a share from 0 to 1.
    state.counters["foundRate"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SamplePositionWithin1)->Unit(benchmark::kMicrosecond);

// target: under 50 us, corner to corner through the walls
void BM_PathAcrossTheArena(benchmark::State& state) {
    NavArena arena;
    const NavPath check = arena.nav.CalculatePath(Vec3(-28, 0, -28), Vec3(28, 0, 28));
    // No return is needed: after SkipWithError the loop below runs zero times.
    if (check.status != PathStatus::Complete) state.SkipWithError("no complete path across the arena");
    for (auto _ : state) benchmark::DoNotOptimize(arena.nav.CalculatePath(Vec3(-28, 0, -28), Vec3(28, 0, 28)));
    state.counters["corners"] = static_cast<double>(check.corners.size());
    // The straight line is 56 times the root of 2, about 79.2; any excess is detour.
    state.counters["length"] = check.Length();
}
BENCHMARK(BM_PathAcrossTheArena)->Unit(benchmark::kMicrosecond);

}  // namespace
