// Sessions over loopback: start, connect, payload, disconnect events on both sides, shutdown.
#include <gtest/gtest.h>

#include "NetTestWorld.h"
#include "TestSoldier.h"

using namespace Engine;
using Engine::Testing::NetTestWorld;

namespace {

struct EventJournal {
    std::vector<std::string> lines;
    void Watch(NetworkManager& n) {
        n.OnServerStarted.Subscribe([this] { lines.push_back("started"); });
        n.OnClientConnected.Subscribe([this](ClientId id) { lines.push_back("connected " + std::to_string(id)); });
        n.OnClientDisconnected.Subscribe([this](ClientId id) { lines.push_back("disconnected " + std::to_string(id)); });
    }
};

TEST(Session, HostAndClientsConnectWithPayloadAndIds) {
    EventJournal hostEvents, clientEvents;
    NetTestWorld world(2);
    hostEvents.Watch(world.hostNet());
    clientEvents.Watch(world.clientNet(1));
    world.clientNet(0).connectionData = {1, 2, 3};
    world.clientNet(1).connectionData = {};
    ASSERT_TRUE(world.StartAll());

    NetworkManager& host = world.hostNet();
    EXPECT_TRUE(host.IsServer() && host.IsClient() && host.IsHost());
    EXPECT_EQ(host.LocalClientId(), 0u);
    EXPECT_EQ(host.ConnectedClientIds(), (std::vector<ClientId>{0, 1, 2}));
    EXPECT_EQ(hostEvents.lines, (std::vector<std::string>{"started", "connected 0", "connected 1", "connected 2"}));

    EXPECT_TRUE(world.clientNet(0).IsClient() && !world.clientNet(0).IsServer());
    EXPECT_EQ(world.clientNet(0).LocalClientId(), 1u);
    EXPECT_EQ(world.clientNet(1).LocalClientId(), 2u);
    EXPECT_TRUE(world.clientNet(0).ConnectedClientIds().empty()) << "the list exists only on the server";
    EXPECT_EQ(clientEvents.lines, (std::vector<std::string>{"connected 2"}));

    ASSERT_NE(host.ConnectionDataOf(1), nullptr);
    EXPECT_EQ(*host.ConnectionDataOf(1), (Bytes{1, 2, 3}));
    EXPECT_TRUE(host.ConnectionDataOf(2)->empty());
    EXPECT_EQ(host.ConnectionDataOf(7), nullptr);
}

TEST(Session, DisconnectsReachBothSides) {
    EventJournal hostEvents, c0, c1;
    NetTestWorld world(2);
    ASSERT_TRUE(world.StartAll());
    hostEvents.Watch(world.hostNet());
    c0.Watch(world.clientNet(0));
    c1.Watch(world.clientNet(1));

    // the server drops client 1; client 2 leaves on its own
    world.On(world.host(), [&] { world.hostNet().DisconnectClient(1); });
    world.On(world.client(1), [&] { world.clientNet(1).Shutdown(); });
    EXPECT_TRUE(world.clientNet(1).ShutdownInProgress());
    ASSERT_TRUE(world.StepUntil([&] { return c0.lines.size() == 1 && hostEvents.lines.size() == 2; }));
    EXPECT_FALSE(world.clientNet(1).ShutdownInProgress());
    EXPECT_EQ(c0.lines, (std::vector<std::string>{"disconnected 0"}));
    EXPECT_TRUE(c1.lines.empty()) << "a device that shuts down itself gets no event";
    EXPECT_EQ(hostEvents.lines, (std::vector<std::string>{"disconnected 1", "disconnected 2"}));
    EXPECT_EQ(world.hostNet().ConnectedClientIds(), (std::vector<ClientId>{0}));
    EXPECT_FALSE(world.clientNet(0).IsListening());
}

TEST(Session, HostShutdownEndsEveryClient) {
    EventJournal c0, c1;
    NetTestWorld world(2);
    ASSERT_TRUE(world.StartAll());
    c0.Watch(world.clientNet(0));
    c1.Watch(world.clientNet(1));
    world.On(world.host(), [&] { world.hostNet().Shutdown(); });
    world.Step();
    EXPECT_FALSE(world.hostNet().IsListening());
    ASSERT_TRUE(world.StepUntil([&] { return !c0.lines.empty() && !c1.lines.empty(); }));
    EXPECT_EQ(c0.lines, (std::vector<std::string>{"disconnected 0"}));
    EXPECT_EQ(c1.lines, (std::vector<std::string>{"disconnected 0"}));
}

TEST(Session, AClientLearnsOfItsHostsEndWhileItsSessionStillStands) {
    NetTestWorld world(1);
    ASSERT_TRUE(world.StartAll());
    const NetObjectId id = world.On(world.host(), [&] {
        auto& no = *world.host().Instantiate(Engine::Testing::SoldierTemplate(), Vec3(), QuatIdentity()).GetComponent<NetworkObject>();
        no.Spawn();
        return no.NetworkObjectId();
    });
    NetworkManager& client = world.clientNet(0);
    ASSERT_TRUE(world.StepUntil([&] { return client.FindSpawned(id) != nullptr; }));
    struct Seen {
        bool connected = false, listening = false, objectThere = false;
    } seen;
    int events = 0;
    client.OnClientDisconnected.Subscribe([&](ClientId) {
        ++events;
        seen = {client.IsConnectedClient(), client.IsListening(), client.FindSpawned(id) != nullptr};
    });
    world.On(world.host(), [&] { world.hostNet().Shutdown(); });
    ASSERT_TRUE(world.StepUntil([&] { return events > 0; }));
    EXPECT_TRUE(seen.connected) << "a welcomed client is told it was connected";
    EXPECT_TRUE(seen.listening);
    EXPECT_TRUE(seen.objectThere) << "the session's objects are still there for the handlers";
    EXPECT_FALSE(client.IsListening()) << "and the session ends right after them";
    EXPECT_EQ(client.FindSpawned(id), nullptr);
    EXPECT_EQ(events, 1);
}

TEST(Session, AShutdownSendsWhatIsQueuedUnlessDiscarded) {
    Engine::Testing::SoldierTemplate();
    for (const bool discard : {false, true}) {
        SCOPED_TRACE(discard);
        EventJournal events;
        NetTestWorld world(1);
        events.Watch(world.clientNet(0));
        ASSERT_TRUE(world.StartAll());
        auto& server = world.On(world.host(), [&]() -> Engine::Testing::TestSoldier& {
            auto& no = *world.host().Instantiate(Engine::Testing::SoldierTemplate(), Vec3(), QuatIdentity()).GetComponent<NetworkObject>();
            no.Spawn();
            return Engine::Testing::SoldierOf(no);
        });
        const NetObjectId id = server.NetworkObjectId();
        ASSERT_TRUE(world.StepUntil([&] { return world.clientNet(0).FindSpawned(id) != nullptr; }));
        auto& copy = Engine::Testing::SoldierOf(*world.clientNet(0).FindSpawned(id));
        copy.journal.clear();
        world.On(world.host(), [&] {
            server.RespawnClientRpc(5);
            world.hostNet().Shutdown(discard);
        });
        std::vector<std::string> seen;
        copy.OnNetworkDespawnHook = [&] { seen = copy.journal; };
        events.lines.clear();
        ASSERT_TRUE(world.StepUntil([&] { return !events.lines.empty(); }, 10)) << "the disconnect arrives at once";
        EXPECT_EQ(seen, discard ? std::vector<std::string>{} : std::vector<std::string>{"respawn 5 from 0"});
    }
}

TEST(Session, ClientWithoutHostEndsAfterTheTimeout) {
    EventJournal events;
    NetTestWorld world(1);
    events.Watch(world.clientNet(0));
    // nothing listens on the port the client is given
    world.StartClient(0);
    ASSERT_TRUE(world.StepUntil([&] { return !events.lines.empty(); }, 600));
    EXPECT_EQ(events.lines, (std::vector<std::string>{"disconnected 0"}));
    EXPECT_FALSE(world.clientNet(0).IsListening());
}

}  // namespace

TEST(Session, AHostThatLeavesSaysGoodbyeAndItsClientsEndAtOnce) {
    NetTestWorld world(2);
    ASSERT_TRUE(world.StartAll());
    std::vector<int> endedAt(2, -1);
    int frame = 0;
    for (int i = 0; i < 2; ++i)
        world.clientNet(i).OnClientDisconnected.Subscribe([&, i](ClientId) {
            endedAt[static_cast<size_t>(i)] = frame;
            EXPECT_TRUE(world.clientNet(i).HostSaidGoodbye()) << "the handlers can tell a host that left";
        });
    world.On(world.host(), [&] { world.hostNet().Shutdown(); });
    ASSERT_TRUE(world.StepUntil([&] { return ++frame, endedAt[0] >= 0 && endedAt[1] >= 0; }, 10));
    for (int i = 0; i < 2; ++i) {
        EXPECT_LE(endedAt[static_cast<size_t>(i)], 3) << "client " << i << " learns within a few frames";
        EXPECT_FALSE(world.clientNet(i).IsListening());
        EXPECT_TRUE(world.clientLog(i).Contains(LogLevel::Info, "The host has left the session"));
    }
}

TEST(Session, AConnectionThatEndsWithoutTheGoodbyeIsNotTakenForAHostThatLeft) {
    NetTestWorld world(1);
    ASSERT_TRUE(world.StartAll());
    bool told = true;
    world.clientNet(0).OnClientDisconnected.Subscribe([&](ClientId) { told = world.clientNet(0).HostSaidGoodbye(); });
    // the host's transport lets the client go without the session's goodbye, as a lost line would
    world.On(world.host(), [&] { world.hostNet().transport()->Shutdown(false); });
    ASSERT_TRUE(world.StepUntil([&] { return !world.clientNet(0).IsListening(); }, 600));
    EXPECT_FALSE(told);
    EXPECT_FALSE(world.clientLog(0).Contains(LogLevel::Info, "The host has left the session"));
}

TEST(Session, AGoodbyeWithAnUnknownReasonIsDroppedAndTheSessionStands) {
    NetTestWorld world(1);
    ASSERT_TRUE(world.StartAll());
    world.On(world.host(), [&] {
        for (const uint8_t reason : {uint8_t{9}, uint8_t{255}}) {
            const Bytes bad = Framed(MessageKind::Goodbye, GoodbyeMessage{reason});
            world.hostNet().transport()->Send(1, Channel::Reliable, bad);  // the first client's peer
        }
        Bytes truncated = {static_cast<uint8_t>(MessageKind::Goodbye), 0};
        world.hostNet().transport()->Send(1, Channel::Reliable, truncated);
        world.hostNet().transport()->Flush();
    });
    world.Step(10);
    EXPECT_TRUE(world.clientNet(0).IsConnectedClient());
    EXPECT_FALSE(world.clientNet(0).HostSaidGoodbye());
    EXPECT_TRUE(world.clientLog(0).ContainsPrefix(LogLevel::Warning, "Dropped a malformed message (kind 13)"));
}
