// LIKE filters: the time per compared byte stays flat whatever the pattern, the worst cases of a
// backtracking matcher included (a literal run after "%" against a text of one letter).
#include <benchmark/benchmark.h>

#include <string>

#include "services/FilterRule.h"

namespace {

void LikeWorstCase(benchmark::State& state) {
    const std::string text(static_cast<size_t>(state.range(0)), 'a');
    // the longest pattern a request may carry; the closing "%" makes the run a piece searched for
    const std::string pattern = "%" + std::string(253, 'a') + "b%";
    for (auto _ : state) benchmark::DoNotOptimize(Services::LikeMatches(pattern, text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size() + pattern.size()));
}
BENCHMARK(LikeWorstCase)->Arg(1 << 10)->Arg(1 << 14);

void LikeManyPieces(benchmark::State& state) {
    const std::string text(static_cast<size_t>(state.range(0)), 'a');
    std::string pattern;
    while (pattern.size() < 252) pattern += "%a";
    pattern += "%b%";
    for (auto _ : state) benchmark::DoNotOptimize(Services::LikeMatches(pattern, text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size() + pattern.size()));
}
BENCHMARK(LikeManyPieces)->Arg(1 << 10)->Arg(1 << 14);

}  // namespace
