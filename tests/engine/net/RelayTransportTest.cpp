// The relay transport: server-prepared notification, and the error texts the session manager
// reacts to when a host never answers or refuses the request.
#include <gtest/gtest.h>

#include "NetTestWorld.h"
#include "engine/io/NetworkInterfaces.h"
#include "engine/net/RelayTransport.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

// Passed to NetTestWorld as its transport factory. UseLoopbackTransport returns an EnetTransport&,
// and the tests' casts to RelayTransport& are valid only because this function made the object.
std::unique_ptr<Transport> LoopbackRelay(EnetTransportConfig c) { return std::make_unique<RelayTransport>(std::move(c), "127.0.0.1"); }

/// A loopback port nothing listens on (bound once, then released).
uint16_t ClosedPort() {
    EnetTransportConfig c;
    c.listenAddress = "127.0.0.1";
    c.listenPort = 0;
    EnetTransport probe(c);
    probe.StartServer();
    // Read while the socket is still bound; the Shutdown after it gives the port up.
    const uint16_t port = probe.boundPort();
    probe.Shutdown(false);
    return port;
}

TEST(RelayTransport, AHostStartAnnouncesTheAddressAndTheBoundPort) {
    NetTestWorld world(1, {}, LoopbackRelay);
    std::vector<std::pair<std::string, uint16_t>> prepared;
    world.On(world.host(), [&] {
        // The transport is set up by hand instead of through world.StartHost, because the
        // subscription has to be in place before the start that raises the event.
        auto& relay = static_cast<RelayTransport&>(world.UseLoopbackTransport(world.host(), true));
        relay.OnServerPrepared.Subscribe([&](const std::string& a, uint16_t p) { prepared.emplace_back(a, p); });
        ASSERT_TRUE(world.hostNet().StartHost());
    });
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_EQ(prepared[0].first, "127.0.0.1");
    EXPECT_NE(prepared[0].second, 0);
    // The configured port is 0, so the event must carry the port that was really bound.
    EXPECT_EQ(prepared[0].second, world.hostNet().transport()->boundPort());

    // without a setting the announced address is one other machines can reach
    Settings settings;
    // Built from empty settings, so the constructor has to pick the address itself.
    const std::string announced = RelayTransport(settings).advertiseAddress;
    bool hasOther = false;
    for (const auto& a : ListInterfaceAddresses()) hasOther |= a.up && !a.loopback && a.family == AddressFamily::IPv4;
    if (hasOther) {
        EXPECT_NE(announced, "127.0.0.1");
    } else {
        EXPECT_EQ(announced, "127.0.0.1");
    }
}

TEST(RelayTransport, AHostThatNeverAnswersReachesTheErrorHook) {
    NetTestWorld world(1, {}, LoopbackRelay);
    std::vector<std::string> errors;
    std::vector<ClientId> disconnects;
    world.clientNet(0).OnClientDisconnected.Subscribe([&](ClientId id) { disconnects.push_back(id); });
    world.On(world.client(0), [&] {
        auto& relay = static_cast<RelayTransport&>(world.UseLoopbackTransport(world.client(0), false));
        // Replaces the port from UseLoopbackTransport, which is 0 here because this world's host
        // is not started.
        relay.SetConnection("127.0.0.1", ClosedPort());
        relay.errorHook = [&](const std::string& text) { errors.push_back(text); };
        ASSERT_TRUE(world.clientNet(0).StartClient());
    });
    // 600 frames are 10 s at 1/60 s each, well beyond the transport's connect time-out of 3 s, or
    // 180 frames.
    ASSERT_TRUE(world.StepUntil([&] { return !errors.empty(); }, 600));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no response received from host"), std::string::npos) << errors[0];
    // An attempt that fails before any connection still raises one disconnect, with id 0.
    EXPECT_EQ(disconnects, (std::vector<ClientId>{0}));
    EXPECT_FALSE(world.clientNet(0).IsListening());
}

TEST(RelayTransport, ARefusedRequestReportsABadRequest) {
    NetTestWorld world(1, {}, LoopbackRelay);
    ASSERT_TRUE(world.StartHost());
    std::vector<std::string> errors;
    world.On(world.client(0), [&] {
        auto& relay = static_cast<RelayTransport&>(world.UseLoopbackTransport(world.client(0), false));
        // The host keeps the default value, so the two sides disagree; it must be changed before
        // StartClient sends the request.
        relay.config().handshakeData = 0x0BADF00D;  // another program, or another version of ours
        relay.errorHook = [&](const std::string& text) { errors.push_back(text); };
        ASSERT_TRUE(world.clientNet(0).StartClient());
    });
    ASSERT_TRUE(world.StepUntil([&] { return !errors.empty(); }, 600));
    EXPECT_NE(errors[0].find("bad request"), std::string::npos) << errors[0];
    // The refused client leaves no entry behind; the 0 is the host itself.
    EXPECT_EQ(world.hostNet().ConnectedClientIds(), (std::vector<ClientId>{0}));
}

TEST(RelayTransport, PortsAndAddressesAreSettings) {
    Settings settings;
    settings.Set("net.port", 9100);
    settings.Set("net.listenAddress", "127.0.0.1");
    settings.Set("net.advertiseAddress", "127.0.0.5");
    settings.Set("net.connectTimeout", 2.5);
    RelayTransport relay(settings);
    EXPECT_EQ(relay.config().listenPort, 9100);
    EXPECT_EQ(relay.config().listenAddress, "127.0.0.1");
    EXPECT_EQ(relay.advertiseAddress, "127.0.0.5");
    EXPECT_EQ(relay.config().connectTimeout, 2.5);
    // Sets where a client connects to, which is separate from the listening and announced values
    // read from the settings.
    relay.SetConnection("127.0.0.9", 7777);
    EXPECT_EQ(relay.connectionAddress(), "127.0.0.9");
    EXPECT_EQ(relay.connectionPort(), 7777);
}

}  // namespace
