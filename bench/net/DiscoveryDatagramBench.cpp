// The LAN discovery datagrams: encoding and decoding one response or broadcast (goal: <= 1 us each).
#include <benchmark/benchmark.h>

#include "net/lan/DiscoveryDatagram.h"

using namespace Ruckmoor;

namespace {

constexpr int64_t kId = 5929917177728598017;
const DiscoveryResponseData kResponse{"192.168.1.5", 7777, "TDM"};

void BM_EncodeResponse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(EncodeResponse(kId, kResponse));
}
BENCHMARK(BM_EncodeResponse);

void BM_DecodeResponse(benchmark::State& state) {
    const Engine::Bytes datagram = EncodeResponse(kId, kResponse);
    DiscoveryResponseData read;
    for (auto _ : state) benchmark::DoNotOptimize(DecodeResponse(datagram, kId, read));
}
BENCHMARK(BM_DecodeResponse);

void BM_EncodeDecodeBroadcast(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(DecodeBroadcast(EncodeBroadcast(kId), kId));
}
BENCHMARK(BM_EncodeDecodeBroadcast);

// The worst a sender can make a reader do: the longest texts the bound allows.
void BM_DecodeLongestResponse(benchmark::State& state) {
    const Engine::Bytes datagram =
        EncodeResponse(kId, {std::string(kMaxTextUnits, '1'), 7777, std::string(kMaxTextUnits, 'M')});
    DiscoveryResponseData read;
    for (auto _ : state) benchmark::DoNotOptimize(DecodeResponse(datagram, kId, read));
}
BENCHMARK(BM_DecodeLongestResponse);

}  // namespace
