// The relay client against a scripted relay: the credential exchange, the checks on every
// answer, retransmission and failure, the refreshes, and what peer data it lets through.
#include <gtest/gtest.h>

#include "engine/net/turn/ChannelData.h"
#include "engine/net/turn/StunIntegrity.h"
#include "engine/net/turn/TurnClient.h"

using namespace Engine;
using namespace Engine::Turn;

namespace {

const StunEndpoint kServer{.address = 0x0A5A0002, .port = 3478};
const StunEndpoint kRelayed{.address = 0x0A5A0002, .port = 49170};
const StunEndpoint kPeer{.address = 0x0A5A0002, .port = 49200};

/// Plays the relay: reads what the client sent and writes answers the way the server would.
struct ScriptedRelay {
    std::vector<Bytes> sent;  ///< by the client, in order
    Bytes key = LongTermKey("player", "ruckmoor", "secret");

    StunMessage Last() const {
        StunMessage m;
        EXPECT_FALSE(sent.empty());
        EXPECT_EQ(ParseStun(sent.back(), m), StunFault::None);
        return m;
    }
    static Bytes Error(const StunMessage& request, int code, const char* reason, const char* nonce = "n1") {
        StunWriter w(StunType(request.method(), StunClass::Error), request.transactionId);
        const std::string phrase = reason;
        Bytes value = {0, 0, static_cast<uint8_t>(code / 100), static_cast<uint8_t>(code % 100)};
        value.insert(value.end(), phrase.begin(), phrase.end());
        w.Add(Attr::ErrorCode, value);
        w.AddText(Attr::Realm, "ruckmoor");
        w.AddText(Attr::Nonce, nonce);
        w.AddFingerprint();
        return w.bytes();
    }
    Bytes Success(const StunMessage& request, bool sign = true) const {
        StunWriter w(StunType(request.method(), StunClass::Success), request.transactionId);
        if (request.method() == StunMethod::Allocate) {
            w.AddXorAddress(Attr::XorRelayedAddress, kRelayed);
            w.AddXorAddress(Attr::XorMappedAddress, {.address = 0x0A5A000A, .port = 40000});
            w.AddU32(Attr::Lifetime, 600);
        }
        if (sign) w.AddIntegrity(key);
        w.AddFingerprint();
        return w.bytes();
    }
};

struct ClientUnderTest {
    ScriptedRelay relay;
    std::vector<std::string> failures, drops;
    int allocated = 0;
    TurnClient client{TurnClientConfig{.server = kServer, .user = "player", .password = "secret"},
                      [this](std::span<const uint8_t> d) { relay.sent.emplace_back(d.begin(), d.end()); }};
    ClientUnderTest() {
        client.onFailure = [this](const std::string& t) { failures.push_back(t); };
        client.onDropped = [this](const std::string& t) { drops.push_back(t); };
        client.onAllocated = [this] { ++allocated; };
    }
    /// Allocation through the 401 challenge.
    void Allocate() {
        client.Allocate(0);
        client.Receive(ScriptedRelay::Error(relay.Last(), 401, "Unauthorized"), 0);
        client.Receive(relay.Success(relay.Last()), 0);
    }
};

TEST(TurnClient, AllocatesAfterTheRealmAndNonceChallenge) {
    ClientUnderTest t;
    t.client.Allocate(0);
    StunMessage first = t.relay.Last();
    EXPECT_EQ(first.method(), StunMethod::Allocate);
    EXPECT_FALSE(first.integrityOffset) << "the first request carries no credential";
    EXPECT_TRUE(first.hasFingerprint);

    t.client.Receive(ScriptedRelay::Error(first, 401, "Unauthorized"), 0.01);
    StunMessage signed_ = t.relay.Last();
    EXPECT_NE(signed_.transactionId, first.transactionId);
    EXPECT_EQ(signed_.Text(Attr::Username), "player");
    EXPECT_EQ(signed_.Text(Attr::Realm), "ruckmoor");
    EXPECT_EQ(signed_.Text(Attr::Nonce), "n1");
    EXPECT_TRUE(VerifyIntegrity(signed_, t.relay.key));
    for (const Bytes& d : t.relay.sent)
        EXPECT_EQ(std::string(d.begin(), d.end()).find("secret"), std::string::npos) << "the password never travels";

    t.client.Receive(t.relay.Success(signed_), 0.02);
    EXPECT_EQ(t.allocated, 1);
    EXPECT_EQ(t.client.state(), TurnClient::State::Allocated);
    EXPECT_EQ(t.client.relayedAddress(), kRelayed);
    EXPECT_EQ(t.client.mappedAddress().ToString(), "10.90.0.10:40000");
    EXPECT_TRUE(t.failures.empty());
}

TEST(TurnClient, RefusedCredentialsFailWithTheUserButNotThePassword) {
    ClientUnderTest t;
    t.client.Allocate(0);
    t.client.Receive(ScriptedRelay::Error(t.relay.Last(), 401, "Unauthorized"), 0.01);
    t.client.Receive(ScriptedRelay::Error(t.relay.Last(), 401, "Unauthorized"), 0.02);
    ASSERT_EQ(t.failures.size(), 1u);
    EXPECT_NE(t.failures[0].find("refused the credentials of user 'player'"), std::string::npos) << t.failures[0];
    EXPECT_EQ(t.failures[0].find("secret"), std::string::npos);
    EXPECT_EQ(t.client.state(), TurnClient::State::Failed);
}

TEST(TurnClient, AStaleNonceIsReplacedAndTheRequestSignedAgain) {
    ClientUnderTest t;
    t.client.Allocate(0);
    t.client.Receive(ScriptedRelay::Error(t.relay.Last(), 401, "Unauthorized"), 0.01);
    t.client.Receive(ScriptedRelay::Error(t.relay.Last(), 438, "Stale Nonce", "n2"), 0.02);
    const StunMessage again = t.relay.Last();
    EXPECT_EQ(again.Text(Attr::Nonce), "n2");
    EXPECT_TRUE(VerifyIntegrity(again, t.relay.key));
    t.client.Receive(t.relay.Success(again), 0.03);
    EXPECT_EQ(t.allocated, 1);
}

TEST(TurnClient, OtherRefusalsNameTheirCode) {
    ClientUnderTest t;
    t.client.Allocate(0);
    t.client.Receive(ScriptedRelay::Error(t.relay.Last(), 401, "Unauthorized"), 0.01);
    t.client.Receive(ScriptedRelay::Error(t.relay.Last(), 486, "Allocation Quota Reached"), 0.02);
    ASSERT_EQ(t.failures.size(), 1u);
    EXPECT_NE(t.failures[0].find("refused the allocation (486 Allocation Quota Reached)"), std::string::npos) << t.failures[0];
}

TEST(TurnClient, AnswersThatAreNotOursOrNotIntactAreDropped) {
    ClientUnderTest t;
    t.client.Allocate(0);
    t.client.Receive(ScriptedRelay::Error(t.relay.Last(), 401, "Unauthorized"), 0.01);
    const StunMessage request = t.relay.Last();

    StunMessage other = request;
    other.transactionId[0] ^= 1;
    Bytes badFingerprint = t.relay.Success(request);
    badFingerprint.back() ^= 1;
    ScriptedRelay forger;
    forger.key = LongTermKey("player", "ruckmoor", "guess");
    struct Case {
        const char* name;
        Bytes datagram;
    } cases[] = {
        {"another transaction", t.relay.Success(other)},
        {"a wrong fingerprint", badFingerprint},
        {"signed with another key", forger.Success(request)},
        {"not signed at all", t.relay.Success(request, false)},
        {"garbage", Bytes(40, 0x11)},
        {"ChannelData on no channel", Bytes{0x40, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        const size_t before = t.drops.size();
        EXPECT_FALSE(t.client.Receive(c.datagram, 0.02)) << c.name;
        EXPECT_EQ(t.drops.size(), before + 1) << c.name;
        EXPECT_EQ(t.client.state(), TurnClient::State::Allocating) << c.name;
    }
    EXPECT_EQ(t.client.drops().Total(), std::size(cases));
    // the genuine answer still counts
    t.client.Receive(t.relay.Success(request), 0.03);
    EXPECT_EQ(t.allocated, 1);
}

TEST(TurnClient, ASilentRelayIsAskedAgainThenGivenUp) {
    ClientUnderTest t;
    t.client.Allocate(0);
    std::vector<double> sends;
    for (double now = 0; now < 10 && t.failures.empty(); now += 0.01) {
        const size_t before = t.relay.sent.size();
        t.client.Tick(now);
        if (t.relay.sent.size() > before) sends.push_back(now);
    }
    ASSERT_EQ(sends.size(), 3u);  // the first went with Allocate
    EXPECT_NEAR(sends[0], 0.5, 0.02);
    EXPECT_NEAR(sends[1], 1.5, 0.02);
    EXPECT_NEAR(sends[2], 3.5, 0.02);
    ASSERT_EQ(t.failures.size(), 1u);
    EXPECT_NE(t.failures[0].find("the relay 10.90.0.2:3478 did not answer"), std::string::npos) << t.failures[0];
    // the same request each time: the server answers a retransmission like the first
    for (const Bytes& d : t.relay.sent) EXPECT_EQ(d, t.relay.sent[0]);
}

TEST(TurnClient, RefreshesTheAllocationPermissionsAndChannelsBeforeTheyLapse) {
    ClientUnderTest t;
    t.Allocate();
    t.client.BindChannel(kPeer, 1);
    t.client.Receive(t.relay.Success(t.relay.Last()), 1);
    ASSERT_TRUE(t.client.ChannelBound(kPeer));
    std::map<StunMethod, std::vector<double>> requests;
    // the relay answers everything and sends peer data now and then, so no silence probe is due
    const Bytes data = [] {
        Bytes b;
        const uint8_t x[1] = {7};
        WriteChannelData(0x4000, x, b);
        return b;
    }();
    for (double now = 1; now < 1300; now += 0.5) {
        const size_t before = t.relay.sent.size();
        t.client.Tick(now);
        for (size_t i = before; i < t.relay.sent.size(); ++i) {
            StunMessage m;
            ASSERT_EQ(ParseStun(t.relay.sent[i], m), StunFault::None);
            requests[m.method()].push_back(now);
            t.client.Receive(t.relay.Success(m), now);
        }
        ASSERT_TRUE(t.client.Receive(data, now));
    }
    EXPECT_TRUE(t.failures.empty());
    EXPECT_EQ(requests[StunMethod::Refresh], (std::vector<double>{540, 1080}));
    EXPECT_EQ(requests[StunMethod::ChannelBind], (std::vector<double>{541, 1081}));
    EXPECT_EQ(requests[StunMethod::CreatePermission], (std::vector<double>{241, 481, 721, 961, 1201}));
    EXPECT_TRUE(requests[StunMethod::Binding].empty());
}

TEST(TurnClient, PeerDataGoesThroughOnlyFromPermittedPeersAndBoundChannels) {
    ClientUnderTest t;
    t.Allocate();
    t.client.Permit(kRelayed.address, 0.1);
    t.client.Receive(t.relay.Success(t.relay.Last()), 0.11);
    auto indication = [](const StunEndpoint& from) {
        StunWriter w(StunType(StunMethod::Data, StunClass::Indication), TransactionId{9});
        w.AddXorAddress(Attr::XorPeerAddress, from);
        const uint8_t payload[3] = {1, 2, 3};
        w.Add(Attr::Data, payload);
        return w.bytes();
    };
    const Bytes permitted = indication(kPeer);
    const auto got = t.client.Receive(permitted, 0.2);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->peer, kPeer);
    EXPECT_EQ(Bytes(got->data.begin(), got->data.end()), (Bytes{1, 2, 3}));
    EXPECT_FALSE(t.client.Receive(indication({.address = 0x0A5A0063, .port = 5000}), 0.2));
    EXPECT_EQ(t.client.drops().unknownPeer, 1u);

    // once bound, what goes to the peer is ChannelData with its 4-byte header
    t.client.BindChannel(kPeer, 0.3);
    const StunMessage bind = t.relay.Last();
    EXPECT_EQ(bind.U32(Attr::ChannelNumber), 0x40000000u);
    EXPECT_EQ(bind.XorAddress(Attr::XorPeerAddress), kPeer);
    const uint8_t payload[6] = {1, 2, 3, 4, 5, 6};
    t.client.SendTo(kPeer, payload);
    EXPECT_TRUE(LooksLikeStun(t.relay.sent.back())) << "a Send indication until the binding is confirmed";
    t.client.Receive(t.relay.Success(bind), 0.31);
    t.client.SendTo(kPeer, payload);
    EXPECT_EQ(t.relay.sent.back(), (Bytes{0x40, 0x00, 0x00, 0x06, 1, 2, 3, 4, 5, 6}));
}

TEST(TurnClient, ASilenceIsProbedAndAnUnansweredProbeLosesTheRelay) {
    ClientUnderTest t;
    t.Allocate();
    double failedAt = -1;
    for (double now = 0; now < 20 && failedAt < 0; now += 0.05) {
        t.client.Tick(now);
        if (!t.failures.empty()) failedAt = now;
    }
    StunMessage probe;
    ASSERT_EQ(ParseStun(t.relay.sent[2], probe), StunFault::None);
    EXPECT_EQ(probe.method(), StunMethod::Binding);
    EXPECT_NEAR(failedAt, 3.0 + 7.5, 0.25);  // each wait ends on the first tick after it
    ASSERT_EQ(t.failures.size(), 1u);
    EXPECT_NE(t.failures[0].find("stopped answering"), std::string::npos) << t.failures[0];
}

TEST(TurnClient, ReleaseGivesTheAllocationBack) {
    ClientUnderTest t;
    t.Allocate();
    t.client.Release();
    const StunMessage m = t.relay.Last();
    EXPECT_EQ(m.method(), StunMethod::Refresh);
    EXPECT_EQ(m.U32(Attr::Lifetime), 0u);
    EXPECT_TRUE(VerifyIntegrity(m, t.relay.key));
    EXPECT_EQ(t.client.state(), TurnClient::State::Released);
    const size_t sent = t.relay.sent.size();
    t.client.Tick(100);
    EXPECT_EQ(t.relay.sent.size(), sent);
}

}  // namespace
