// The relay transport through a real coturn on loopback: a host and a client of the in-process
// network world play through the relay (ENet unchanged above it), refused credentials reach the
// error hook on either side, and a relay that goes away mid-session is a lost host for the client.
#include <gtest/gtest.h>

#include <thread>

#include "LocalRelay.h"
#include "NetTestWorld.h"
#include "engine/net/RelayTransport.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

struct RelayWorld {
    LocalRelay relay;
    std::string password = LocalRelay::kPassword;
    bool direct = false;  // the relay path itself, unless a test moves the pair onto a direct one
    std::vector<std::pair<std::string, uint16_t>> prepared;
    std::vector<std::string> hostErrors, clientErrors;
    std::vector<ClientId> clientDisconnects;
    std::unique_ptr<NetTestWorld> world;  // last: its sessions end first, while the hooks' vectors still live

    RelayWorld() {
        world = std::make_unique<NetTestWorld>(1, nullptr, [this](EnetTransportConfig c) {
            c.connectTimeout = 30;  // the relay answers in wall time, the frames run faster
            auto t = std::make_unique<RelayTransport>(
                std::move(c), "127.0.0.1", RelayConfig{.server = relay.server(), .user = LocalRelay::kUser, .password = password, .direct = direct});
            t->AllowRelay(true);
            return t;
        });
    }
    RelayTransport& Transport(Device& d) { return static_cast<RelayTransport&>(*NetTestWorld::Net(d).transport()); }

    /// Steps until `done`, for at most `seconds` of wall time; a millisecond's rest between frames
    /// leaves the relay process room on a busy machine.
    bool StepUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            world->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    void StartHost() {
        world->On(world->host(), [&] {
            auto& t = static_cast<RelayTransport&>(world->UseLoopbackTransport(world->host(), true));
            t.OnServerPrepared.Subscribe([&](const std::string& a, uint16_t p) { prepared.emplace_back(a, p); });
            t.errorHook = [&](const std::string& text) { hostErrors.push_back(text); };
            ASSERT_TRUE(world->hostNet().StartHost());
        });
    }
    void StartClient(const std::string& address, uint16_t port) {
        world->clientNet(0).OnClientDisconnected.Subscribe([&](ClientId id) { clientDisconnects.push_back(id); });
        world->On(world->client(0), [&] {
            auto& t = static_cast<RelayTransport&>(world->UseLoopbackTransport(world->client(0), false));
            t.SetConnection(address, port);
            t.errorHook = [&](const std::string& text) { clientErrors.push_back(text); };
            ASSERT_TRUE(world->clientNet(0).StartClient());
        });
    }
};

#define REQUIRE_RELAY(w) \
    if (!(w).relay.ok()) GTEST_SKIP() << (w).relay.error()

TEST(RelayTransportTurn, AHostAndAClientPlayThroughTheRelay) {
    RelayWorld w;
    REQUIRE_RELAY(w);
    w.StartHost();
    EXPECT_TRUE(w.prepared.empty()) << "the relayed address is announced only once allocated";
    ASSERT_TRUE(w.StepUntil([&] { return !w.prepared.empty(); }));
    ASSERT_EQ(w.prepared.size(), 1u);
    const auto [address, port] = w.prepared[0];
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_NE(port, w.world->hostNet().transport()->boundPort()) << "the relay's port, not the host's own";

    w.StartClient(address, port);
    ASSERT_TRUE(w.StepUntil([&] { return w.world->clientNet(0).IsConnectedClient(); })) << w.world->clientLog(0).entries.size();
    w.world->Step(30);
    EXPECT_EQ(w.world->hostNet().ConnectedClientIds().size(), 2u);
    EXPECT_TRUE(w.hostErrors.empty() && w.clientErrors.empty());

    for (Device* d : {&w.world->host(), &w.world->client(0)}) {
        const RelayStatus s = w.Transport(*d).relayStatus();
        EXPECT_TRUE(s.relayed);
        EXPECT_EQ(s.allocation, "allocated");
        EXPECT_EQ(s.server, w.relay.server());
        EXPECT_GT(s.bytesToRelay, 300u);
        EXPECT_GT(s.bytesFromRelay, 300u);
        EXPECT_GE(w.Transport(*d).stats().bytesSent, s.bytesToRelay);
        EXPECT_EQ(s.dropped, 0u);
        // the 1200-byte datagram budget holds with the relay's header
        EXPECT_LE(w.Transport(*d).stats().largestDatagramReceived, 1200u);
    }

    // the client leaves; both allocations are given back at shutdown
    w.world->On(w.world->client(0), [&] { w.world->clientNet(0).Shutdown(); });
    ASSERT_TRUE(w.StepUntil([&] { return w.world->hostNet().ConnectedClientIds().size() == 1; }));
    ASSERT_TRUE(w.StepUntil([&] { return !w.Transport(w.world->client(0)).closing(); }));
    EXPECT_EQ(w.Transport(w.world->client(0)).relayStatus().allocation, "released");
}

TEST(RelayTransportTurn, AClientWithWrongCredentialsHearsWhyAndLosesTheHost) {
    RelayWorld w;
    REQUIRE_RELAY(w);
    w.StartHost();
    ASSERT_TRUE(w.StepUntil([&] { return !w.prepared.empty(); }));
    w.password = "wrong";
    w.StartClient(w.prepared[0].first, w.prepared[0].second);
    ASSERT_TRUE(w.StepUntil([&] { return !w.clientDisconnects.empty(); }));
    ASSERT_EQ(w.clientErrors.size(), 2u);
    EXPECT_NE(w.clientErrors[0].find("refused the credentials of user 'player'"), std::string::npos) << w.clientErrors[0];
    // the text the session manager takes for an unreachable host, so the device hosts instead
    EXPECT_NE(w.clientErrors[1].find("no response received from host"), std::string::npos) << w.clientErrors[1];
    for (const auto& e : w.world->clientLog(0).entries) EXPECT_EQ(e.text.find("wrong"), std::string::npos) << e.text;
    EXPECT_EQ(w.clientDisconnects, (std::vector<ClientId>{0}));
}

TEST(RelayTransportTurn, AHostWithWrongCredentialsHostsWithoutTheRelay) {
    RelayWorld w;
    REQUIRE_RELAY(w);
    w.password = "wrong";
    w.StartHost();
    ASSERT_TRUE(w.StepUntil([&] { return !w.prepared.empty(); }));
    ASSERT_EQ(w.hostErrors.size(), 1u);
    EXPECT_NE(w.hostErrors[0].find("refused the credentials"), std::string::npos) << w.hostErrors[0];
    // announced as without a relay: the direct address and the host's own port
    EXPECT_EQ(w.prepared[0].first, "127.0.0.1");
    EXPECT_EQ(w.prepared[0].second, w.world->hostNet().transport()->boundPort());
    EXPECT_FALSE(w.Transport(w.world->host()).relayStatus().relayed);
}

TEST(RelayTransportTurn, ARelayThatGoesAwayIsALostHostForTheClient) {
    RelayWorld w;
    REQUIRE_RELAY(w);
    w.StartHost();
    ASSERT_TRUE(w.StepUntil([&] { return !w.prepared.empty(); }));
    w.StartClient(w.prepared[0].first, w.prepared[0].second);
    ASSERT_TRUE(w.StepUntil([&] { return w.world->clientNet(0).IsConnectedClient(); }));
    w.relay.Kill();
    ASSERT_TRUE(w.StepUntil([&] { return !w.clientDisconnects.empty(); }, 40));
    EXPECT_EQ(w.clientDisconnects, (std::vector<ClientId>{0}));
    EXPECT_FALSE(w.world->clientNet(0).IsListening());
}

}  // namespace

namespace {

TEST(RelayTransportTurn, ARelayedPairMovesOntoADirectPathUnderTheSameSession) {
    RelayWorld w;
    REQUIRE_RELAY(w);
    w.direct = true;
    w.StartHost();
    ASSERT_TRUE(w.StepUntil([&] { return !w.prepared.empty(); }));
    w.StartClient(w.prepared[0].first, w.prepared[0].second);
    ASSERT_TRUE(w.StepUntil([&] { return w.world->clientNet(0).IsConnectedClient(); }));
    const auto joined = std::chrono::steady_clock::now();
    RelayTransport& host = w.Transport(w.world->host());
    RelayTransport& client = w.Transport(w.world->client(0));
    // on loopback the address the relay saw is one the other side reaches directly
    ASSERT_TRUE(w.StepUntil([&] { return host.relayStatus().punched && client.relayStatus().punched; }, 5));
    EXPECT_LT(std::chrono::steady_clock::now() - joined, std::chrono::seconds(3));

    const RelayStatus hostBefore = host.relayStatus(), clientBefore = client.relayStatus();
    w.StepUntil([] { return false; }, 1.0);  // a second of play on the direct path
    const RelayStatus hostAfter = host.relayStatus(), clientAfter = client.relayStatus();
    EXPECT_EQ(w.world->hostNet().ConnectedClientIds().size(), 2u) << "ENet's session carried on";
    for (const auto& [before, after] : {std::pair{&hostBefore, &hostAfter}, std::pair{&clientBefore, &clientAfter}}) {
        const uint64_t direct = after->bytesDirectOut - before->bytesDirectOut;
        const uint64_t relayed = after->bytesToRelay - before->bytesToRelay;
        EXPECT_GT(direct, 0u);
        EXPECT_LT(relayed, direct / 10 + 200) << "little beyond the relay's own upkeep goes through it";
        EXPECT_EQ(after->switchedAt.size(), 1u);
        EXPECT_TRUE(after->fellBackAt.empty());
    }
    EXPECT_EQ(host.relayStatus().dropped + client.relayStatus().dropped, 0u);
}

}  // namespace
