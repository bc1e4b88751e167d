/*
 * Times the physics world's step, its queries and a character move, each on an arena built before
 * the timed loop. Only the step benchmark advances the world; the query loops run against the
 * scene as the constructor left it. They cycle through soldiers or prepared rays by index, and the
 * results are counted or passed to DoNotOptimize so that the compiler cannot drop the work.
 */
#include <benchmark/benchmark.h>

#include "Arena.h"

using namespace Engine;
using namespace Engine::bench;

namespace {

// target: under 100 us per step. A fixed count of steps (20 s of play) keeps runs comparable:
// the bullets' paths, and with them the contacts per step, change as the arena plays on.
void BM_PhysicsStep(benchmark::State& state) {
    Arena arena;
    for (auto _ : state) arena.world.StepFixed();
    size_t inside = 0;
    // The walls' corners are about 42.4 from the centre, so a bullet inside them passes the test
    // of 45. A result below 50 means bullets have left the arena.
    for (SceneObject* o : arena.device.AllObjects())
        if (o->name() == "Bullet" && glm::length(Vec2(o->transform().position().x, o->transform().position().z)) < 45)
            ++inside;
    state.counters["bulletsInArena"] = static_cast<double>(inside);
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond)->Iterations(1000)->Repetitions(5);

// target: under 3 us
void BM_OverlapSphereRadius6(benchmark::State& state) {
    Arena arena;
    size_t i = 0, found = 0;
    for (auto _ : state) {
        // Raised by 1 to the centre of the soldier's capsule.
        const Vec3 c = arena.characters[i++ % arena.characters.size()]->position() + Vec3(0, 1, 0);
        const auto hits = arena.world.OverlapSphere(c, 6, LayerMask::Of(8));
        found += hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    // kAvgIterations divides the total by the iterations, giving the mean number of hits per
    // query.
    state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OverlapSphereRadius6)->Unit(benchmark::kMicrosecond);

// target: under 3 us
void BM_SphereCast(benchmark::State& state) {
    Arena arena;
    std::vector<std::pair<Vec3, Vec3>> rays;
    // The rays are drawn up front to keep random number generation out of the timing.
    for (int i = 0; i < 256; ++i) {
        const float a = arena.Uniform(0, 6.2831853f);
        rays.emplace_back(Vec3(arena.Uniform(-28, 28), 1, arena.Uniform(-28, 28)), Vec3(std::sin(a), 0, std::cos(a)));
    }
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto& [o, d] = rays[i++ % rays.size()];
        // Same radius and range as the probe in BouncingBullet.
        const auto hit = arena.world.SphereCast(o, 0.1f, d, 10, 1);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hitRate"] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SphereCast)->Unit(benchmark::kMicrosecond);

// target: under 3 us; bots run one line test per enemy per frame
void BM_Linecast(benchmark::State& state) {
    Arena arena;
    size_t i = 0;
    for (auto _ : state) {
        const Vec3 a = arena.characters[i % 20]->position() + Vec3(0, 1, 0);
        // i and i * 7 + 3 always differ in parity, and 20 is even, so a soldier is never paired
        // with itself: i = 1 tests soldier 1 against soldier 10.
        const Vec3 b = arena.characters[(i * 7 + 3) % 20]->position() + Vec3(0, 1, 0);
        ++i;
        benchmark::DoNotOptimize(arena.world.Linecast(a, b));
    }
}
BENCHMARK(BM_Linecast)->Unit(benchmark::kMicrosecond);

void BM_CharacterMove(benchmark::State& state) {
    Arena arena;
    size_t i = 0;
    for (auto _ : state) {
        Rigidbody& body = *arena.characters[i++ % 20];
        const float a = static_cast<float>(i) * 0.7f;
        // The world is not stepped here, so the time covers this call alone and not any work a
        // step would do.
        body.MovePosition(body.position() + Vec3(std::sin(a), 0, std::cos(a)) * 0.16f);
    }
}
BENCHMARK(BM_CharacterMove)->Unit(benchmark::kMicrosecond);

}  // namespace
