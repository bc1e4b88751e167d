// Client-side text forms: reading a match list and writing a created match.
#include <benchmark/benchmark.h>

#include "matchmaking/Match.h"
#include "matchmaking/MatchData.h"
#include "matchmaking/Matchmaker.h"

using namespace Pairwell;

namespace {

MatchDataTablePtr SixEntries(int i) {
    auto table = std::make_shared<MatchDataTable>();
    table->Set("name", std::make_shared<MatchData>("Room \"" + std::to_string(i) + "\""));
    table->Set("port", std::make_shared<MatchData>(int32_t{7777}));
    table->Set("internalIP", std::make_shared<MatchData>("192.168.1.20"));
    table->Set("externalIP", std::make_shared<MatchData>("203.0.113.7"));
    table->Set("applicationID", std::make_shared<MatchData>("Demo"));
    table->Set("PlayerCount", std::make_shared<MatchData>(int32_t{3}));
    return table;
}

void ReadListOfTenMatches(benchmark::State& state) {
    std::string response;
    for (int i = 0; i < 10; ++i) {
        if (i) response += '|';
        response += std::to_string(100 + i) + ",\"\",6|" + MatchData::SerializeDictionary(SixEntries(i));
    }
    for (auto _ : state) {
        std::vector<MatchPtr> matches;
        Matchmaker::ReadMatchList(response, matches);
        benchmark::DoNotOptimize(matches.data());
    }
    state.SetLabel(std::to_string(response.size()) + " bytes; target < 20 us");
}
BENCHMARK(ReadListOfTenMatches);

void WriteCreateMatchPayload(benchmark::State& state) {
    auto table = SixEntries(1);
    for (auto _ : state) {
        std::string payload = Match::Serialize(10, table);
        benchmark::DoNotOptimize(payload.data());
    }
    state.SetLabel("target < 2 us");
}
BENCHMARK(WriteCreateMatchPayload);

}  // namespace
