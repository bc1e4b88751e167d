// A datagram from the relay server, read as the relay client reads it: a STUN message (with its
// fingerprint and integrity checked against a key) or ChannelData; and what a relayed peer sends
// of its own (candidates, probes). What a reader takes must write back to the same bytes; the
// client itself takes the datagram while it waits for its allocation.
#include <cstdlib>
#include <cstring>

#include "engine/net/turn/ChannelData.h"
#include "engine/net/turn/DirectPath.h"
#include "engine/net/turn/StunIntegrity.h"
#include "engine/net/turn/StunMessage.h"
#include "engine/net/turn/TurnClient.h"

using namespace Engine::Turn;

namespace {

void CheckRewrite(const StunMessage& m, std::span<const uint8_t> datagram) {
    if (m.integrityOffset) return;  // attributes after the integrity are ignored, so not rewritten
    StunWriter w(m.type, m.transactionId);
    for (const auto& a : m.attributes) w.Add(a.type, a.value);
    if (m.hasFingerprint) w.AddFingerprint();
    // the reader takes any padding bytes; compare with the padding zeroed
    Engine::Bytes expected(datagram.begin(), datagram.end());
    size_t at = kStunHeaderSize;
    while (at + 4 <= expected.size()) {
        const size_t size = (size_t(expected[at + 2]) << 8) | expected[at + 3];
        for (size_t i = at + 4 + size; i < at + 4 + ((size + 3) & ~size_t(3)); ++i) expected[i] = 0;
        at += 4 + ((size + 3) & ~size_t(3));
    }
    if (m.hasFingerprint) return;  // the fingerprint was over the padding as sent
    if (w.bytes() != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> datagram(data, size);
    StunMessage m;
    if (ParseStun(datagram, m) == StunFault::None) {
        CheckRewrite(m, datagram);
        (void)VerifyIntegrity(m, LongTermKey("player", "ruckmoor", "secret"));
        (void)m.Error();
        (void)m.XorAddress(Attr::XorRelayedAddress);
    }
    if (const auto view = ParseChannelData(datagram)) {
        if (view->data.data() < data || view->data.data() + view->data.size() > data + size) std::abort();
    }
    // what a relayed peer sends of its own: candidates over the relay, probes on the direct path
    if (const auto candidates = ParseCandidates(datagram)) {
        const Engine::Bytes again = WriteCandidates(*candidates);
        if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    }
    if (const auto probe = ParseProbe(datagram)) {
        const Engine::Bytes again = WriteProbe(*probe);
        if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    }
    // the client waiting for its allocation
    TurnClient client(TurnClientConfig{.server = {.address = 0x7F000001, .port = 3478}, .user = "player", .password = "secret"},
                      [](std::span<const uint8_t>) {});
    client.Allocate(0);
    (void)client.Receive(datagram, 0.1);
    client.Tick(0.2);
    return 0;
}
