// Server and client calls: payload forms, the sender id, ownership checks on both sides with the
// log-level rule, client calls on every client, the host's own calls through the layer.
#include <gtest/gtest.h>

#include "NetTestWorld.h"
#include "TestSoldier.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

using Lines = std::vector<std::string>;
// The raising device and the server log the same text, so the tests tell the two checks apart by
// whose log holds it.
constexpr const char* kOwnershipError = "Only the owner can invoke a ServerRpc that requires ownership!";

// Each integer takes the full width of its type. An optional starts with a byte of 0 or 1, and
// bytes carry a four-byte length in front. The first case is thus 1, then 2 as four bytes, the two
// data bytes, and 2 as eight bytes. Negative numbers are two's complement: -40 is 0xFFD8 and goes
// out as D8 FF.
TEST(CallPayload, FixedWidthLittleEndianInDeclarationOrder) {
    struct Case { const char* name; Bytes got; Bytes want; };
    const Case cases[] = {
        {"admission with data", WireEncode(std::optional<Bytes>(Bytes{0xEF, 0xBB}), uint64_t{2}),
         {1, 2, 0, 0, 0, 0xEF, 0xBB, 2, 0, 0, 0, 0, 0, 0, 0}},
        {"admission without data", WireEncode(std::optional<Bytes>(), uint64_t{0x0102030405060708}),
         {0, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"shot position", WireEncode(int16_t{123}, int16_t{-40}), {123, 0, 0xD8, 0xFF}},
        {"damage", WireEncode(int32_t{-2}, uint64_t{5}), {0xFE, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 0, 0, 0, 0}},
        {"no arguments", WireEncode(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.want);
    }
}

// One soldier spawned on the host for client 1, with the copies that both clients hold of it.
// Indexes and ids differ by one: copy[0] and client(0) belong to client id 1, the owner, and
// copy[1] and client(1) to client id 2.
struct CallsFixture : ::testing::Test {
    NetTestWorld world{2};
    NetworkObject* server = nullptr;  ///< owned by client 1
    NetworkObject* copy[2] = {};

    void SetUp() override {
        SoldierTemplate();
        ASSERT_TRUE(world.StartAll());
        // The return type is spelled out because a lambda would otherwise return the object by
        // value instead of by reference.
        server = &world.On(world.host(), [&]() -> NetworkObject& {
            auto& no = *world.host().Instantiate(SoldierTemplate(), Vec3(), QuatIdentity()).GetComponent<NetworkObject>();
            no.SpawnWithOwnership(1);
            return no;
        });
        const NetObjectId id = server->NetworkObjectId();
        // The copies appear only after the spawn has travelled, so the world steps until both
        // clients know the id.
        ASSERT_TRUE(world.StepUntil([&] {
            return world.clientNet(0).FindSpawned(id) && world.clientNet(1).FindSpawned(id);
        }));
        copy[0] = world.clientNet(0).FindSpawned(id);
        copy[1] = world.clientNet(1).FindSpawned(id);
        // Drops whatever spawning wrote, so each test sees only the entries of its own calls.
        for (NetworkObject* o : {server, copy[0], copy[1]}) SoldierOf(*o).journal.clear();
    }
    TestSoldier& S(NetworkObject* o) { return SoldierOf(*o); }
};

TEST_F(CallsFixture, AServerCallRunsOnTheServerWithItsSenderInTheFrameItArrives) {
    world.On(world.client(0), [&] {
        S(copy[0]).RotateTurretServerRpc(718);
        S(copy[0]).AddPlayerServerRpc(Bytes{1, 2, 3}, 1);
    });
    // Client 2 does not own the soldier, yet this call is let through: adding a player asks for no
    // ownership, unlike turning the turret or shooting.
    world.On(world.client(1), [&] { S(copy[1]).AddPlayerServerRpc(std::nullopt, 2); });
    // the clients send at the end of their frame, after the host's; the host's next frame
    // receives and runs them, before anything else of that frame
    world.Step();
    // Still empty after a whole step, as the host had its frame before the clients sent.
    EXPECT_TRUE(S(server).journal.empty());
    world.host().RunFrame(world.dt);
    // Calls of one client keep their order, and the team change shows right after the rotate call
    // whose body makes it.
    EXPECT_EQ(S(server).journal,
              (Lines{"rotate 718 from 1", "team 0->718", "add 3 bytes id 1 from 1", "add none id 2 from 2"}));
    // Only the clients run here, which is enough to take in what the host sent in its last frame.
    for (int i = 0; i < 2; ++i) world.client(i).RunFrame(world.dt);
    // bodies run only on the server; the body's write comes back as a change
    EXPECT_EQ(S(copy[0]).journal, (Lines{"team 0->718"}));
}

TEST_F(CallsFixture, TheRaisingDeviceRefusesACallItsClientMayNotMake) {
    world.On(world.client(1), [&] { S(copy[1]).ShootServerRpc(1, 2); });
    EXPECT_EQ(world.clientLog(1).Count(LogLevel::Error, kOwnershipError), 1u);
    // Being the server gives no exemption: the host has id 0, and the owner is 1.
    world.On(world.host(), [&] { S(server).RotateTurretServerRpc(5); });  // the host does not own it either
    EXPECT_EQ(world.hostLog().Count(LogLevel::Error, kOwnershipError), 1u);
    // Three steps would be ample for a call to arrive, so the empty journal shows that neither one
    // was sent or run.
    world.Step(3);
    EXPECT_TRUE(S(server).journal.empty());
}

TEST_F(CallsFixture, TheServerChecksTheSenderAgain) {
    // the owner changes on the server while client 1 still believes it owns the object
    world.On(world.host(), [&] { server->ChangeOwnership(2); });
    // No step lies between the change and this call, so client 1 has not heard of its loss and its
    // own check passes. The server checks again against the new owner and refuses.
    world.On(world.client(0), [&] { S(copy[0]).ShootServerRpc(3, 4); });
    world.Step(2);
    EXPECT_EQ(world.clientLog(0).Count(LogLevel::Error, kOwnershipError), 0u) << "its check passed";
    EXPECT_EQ(world.hostLog().Count(LogLevel::Error, kOwnershipError), 1u);
    EXPECT_TRUE(S(server).journal.empty());
    EXPECT_EQ(copy[1]->OwnerClientId(), 2u);
    EXPECT_TRUE(S(copy[1]).IsOwner());
}

TEST_F(CallsFixture, OwnershipErrorsAreLoggedOnlyAtTheVerboseAndNormalLevels) {
    const struct { NetLogLevel level; size_t lines; } cases[] = {
        {NetLogLevel::Developer, 1}, {NetLogLevel::Normal, 1}, {NetLogLevel::Error, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.level));
        // Cleared for each case, so a line from the previous level is not counted again.
        world.clientLog(1).Clear();
        // This sets how much the network layer reports and is separate from the LogLevel of the
        // line. The refusal is logged as an error, yet the Error setting keeps it quiet.
        world.clientNet(1).logLevel = c.level;
        world.On(world.client(1), [&] { S(copy[1]).ShootServerRpc(1, 2); });
        EXPECT_EQ(world.clientLog(1).Count(LogLevel::Error, kOwnershipError), c.lines);
    }
}

TEST_F(CallsFixture, ClientCallsRunOnEveryClientTheHostIncluded) {
    world.On(world.host(), [&] { S(server).RespawnClientRpc(77); });
    EXPECT_TRUE(S(server).journal.empty()) << "the host's copy runs when the call comes through the layer";
    world.Step();
    // The sender is 0, the host's id, on all three copies.
    for (NetworkObject* o : {server, copy[0], copy[1]}) EXPECT_EQ(S(o).journal, (Lines{"respawn 77 from 0"}));
    // Client 1 owns the soldier, but ownership does not help: client calls may be raised only by
    // the server.
    world.On(world.client(0), [&] { S(copy[0]).RespawnClientRpc(1); });
    EXPECT_TRUE(world.clientLog(0).Contains(LogLevel::Error, "Only the server can invoke a ClientRpc"));
}

TEST_F(CallsFixture, TheHostsOwnServerCallGoesThroughTheLayer) {
    world.On(world.host(), [&] {
        // The host takes the soldier over first, as its own turret call would otherwise fail the
        // ownership check.
        server->ChangeOwnership(0);
        S(server).RotateTurretServerRpc(90);
        S(server).AddPlayerServerRpc(Bytes{9}, 0);
    });
    // Raising only queues the call. A body run on the spot would act earlier for the host than for
    // the clients, whose calls arrive with a frame.
    EXPECT_TRUE(S(server).journal.empty()) << "not run inside the raise";
    world.Step();
    EXPECT_EQ(S(server).journal, (Lines{"rotate 90 from 0", "team 0->90", "add 1 bytes id 0 from 0"}));
}

TEST_F(CallsFixture, CallsOnObjectsThatAreNotSpawnedAreRefused) {
    // Instantiated but not spawned, so it has no copies elsewhere that a call could reach. The
    // refusal is an error in the log, not an exception.
    auto& loose = world.On(world.host(), [&]() -> TestSoldier& {
        return SoldierOf(*world.host().Instantiate(SoldierTemplate(), Vec3(), QuatIdentity()).GetComponent<NetworkObject>());
    });
    world.On(world.host(), [&] { loose.RespawnClientRpc(1); });
    EXPECT_TRUE(world.hostLog().Contains(LogLevel::Error, "A remote call on an object that is not spawned"));
}

}  // namespace
