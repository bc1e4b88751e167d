// CPU per datagram of the relay path under ENet: unwrapping what the relay delivers, wrapping what
// ENet sends, and the loopback hop through a peer's socket that hands ENet's datagrams back to us.
// Bytes added per datagram are reported as a counter (the ChannelData header).
#include <benchmark/benchmark.h>

#include <enet/enet.h>

#include "engine/net/turn/ChannelData.h"
#include "engine/net/turn/RelayPeerSockets.h"
#include "engine/net/turn/StunIntegrity.h"
#include "engine/net/turn/TurnClient.h"

using namespace Engine;
using namespace Engine::Turn;

namespace {

const StunEndpoint kServer{.address = 0x7F000001, .port = 3478};
const StunEndpoint kPeer{.address = 0x7F000001, .port = 49200};
constexpr size_t kDatagram = 200;  // a typical state datagram of a match

/// A client with an allocation and a channel to kPeer, made through answers written as the relay would.
struct BoundClient {
    Bytes last;
    size_t sentBytes = 0;
    TurnClient client{TurnClientConfig{.server = kServer, .user = "player", .password = "secret"},
                      [this](std::span<const uint8_t> d) {
                          last.assign(d.begin(), d.end());
                          sentBytes += d.size();
                      }};
    BoundClient() {
        const Bytes key = LongTermKey("player", "ruckmoor", "secret");
        auto answer = [&](bool challenge) {
            StunMessage m;
            ParseStun(last, m);
            StunWriter w(StunType(m.method(), challenge ? StunClass::Error : StunClass::Success), m.transactionId);
            if (challenge) {
                w.Add(Attr::ErrorCode, Bytes{0, 0, 4, 1});
                w.AddText(Attr::Realm, "ruckmoor");
                w.AddText(Attr::Nonce, "n");
            } else {
                if (m.method() == StunMethod::Allocate) w.AddXorAddress(Attr::XorRelayedAddress, {.address = 0x7F000001, .port = 49100});
                w.AddIntegrity(key);
            }
            w.AddFingerprint();
            const Bytes reply = w.bytes();
            client.Receive(reply, 0);
        };
        client.Allocate(0);
        answer(true);
        answer(false);
        client.BindChannel(kPeer, 0);
        answer(false);
    }
};

void BM_UnwrapChannelData(benchmark::State& state) {
    BoundClient c;
    Bytes datagram;
    WriteChannelData(0x4000, Bytes(kDatagram, 0xAB), datagram);
    for (auto _ : state) {
        auto data = c.client.Receive(datagram, 1);
        benchmark::DoNotOptimize(data);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnwrapChannelData);

void BM_WrapChannelData(benchmark::State& state) {
    BoundClient c;
    const Bytes payload(kDatagram, 0xAB);
    c.sentBytes = 0;
    for (auto _ : state) c.client.SendTo(kPeer, payload);
    state.SetItemsProcessed(state.iterations());
    state.counters["bytesAdded"] = static_cast<double>(c.sentBytes) / static_cast<double>(state.iterations()) - kDatagram;
}
BENCHMARK(BM_WrapChannelData);

// ENet's send to the peer's loopback address and our read of it back: two system calls.
void BM_LoopbackHop(benchmark::State& state) {
    enet_initialize();
    const ENetSocket sender = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ENetAddress bindTo{.host = ENET_HOST_TO_NET_32(0x7F000001), .port = 0}, own{};
    enet_socket_bind(sender, &bindTo);
    enet_socket_get_address(sender, &own);
    {
        RelayPeerSockets peers(1, {.address = 0x7F000001, .port = own.port});
        const StunEndpoint local = *peers.LocalFor(kPeer);
        const ENetAddress to{.host = ENET_HOST_TO_NET_32(local.address), .port = local.port};
        Bytes payload(kDatagram, 0xAB);
        ENetBuffer buffer{.data = payload.data(), .dataLength = payload.size()};
        size_t handed = 0;
        for (auto _ : state) {
            enet_socket_send(sender, &to, &buffer, 1);
            peers.Drain([&](const StunEndpoint&, std::span<const uint8_t> d) { handed += d.size(); });
        }
        state.SetItemsProcessed(static_cast<int64_t>(handed / kDatagram));
    }
    enet_socket_destroy(sender);
}
BENCHMARK(BM_LoopbackHop);

}  // namespace
