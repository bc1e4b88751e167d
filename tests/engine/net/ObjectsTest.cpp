// Networked objects between a host and clients: spawn with state, replicated changes in order,
// refused writes, player objects and ownership, instance handlers, late join, instances sent as
// changes from the last of their template.
#include <gtest/gtest.h>

#include "NetTestWorld.h"
#include "TestSoldier.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

using Lines = std::vector<std::string>;

struct ObjectsFixture : ::testing::Test {
    NetTestWorld world{2};
    void SetUp() override {
        SoldierTemplate();
        ASSERT_TRUE(world.StartAll());
    }
    /// Instantiates and spawns a soldier on the host; `prepare` runs before the spawn.
    NetworkObject& SpawnSoldier(std::function<void(NetworkObject&)> spawn, std::function<void(TestSoldier&)> prepare = {}) {
        return world.On(world.host(), [&]() -> NetworkObject& {
            auto& obj = world.host().Instantiate(SoldierTemplate(), Vec3(1, 0, 2), QuatIdentity());
            auto& no = *obj.GetComponent<NetworkObject>();
            if (prepare) prepare(SoldierOf(no));
            spawn(no);
            return no;
        });
    }
    NetworkObject* OnClient(int i, NetObjectId id) { return world.clientNet(i).FindSpawned(id); }
};

TEST_F(ObjectsFixture, SpawnCarriesStateAndChangesArriveInTheServersOrder) {
    auto& no = SpawnSoldier([](NetworkObject& o) { o.Spawn(true); }, [](TestSoldier& s) {
        s.myName = "Ann";
        s.scores.Add(4);
    });
    TestSoldier& server = SoldierOf(no);
    world.On(world.host(), [&] {
        // written after the spawn: clients see the spawn first, then these as changes
        server.teamIndex = 1;
        server.scores.Add(7);
        server.teamIndex = 2;
        server.scores.Set(0, 5);
        server.scores.RemoveAt(1);
        server.speed = 3.25f;
        server.dead = true;
        server.carrier = 0x1122334455667788ull;
        server.aim = Vec3(1, 2, 3);
        server.collects.Add({11, 0, Vec3(1, 0, 1)});
        server.collects.Set(0, {11, 42, Vec3(2, 0, 2)});
    });
    ASSERT_TRUE(world.StepUntil([&] { return OnClient(0, no.NetworkObjectId()) && OnClient(1, no.NetworkObjectId()); }));
    world.Step();

    const Lines expected{"spawn name=Ann team=0 scores=1", "team 0->1", "scores 0 [1] 7", "team 1->2",
                         "scores 3 [0] 5", "scores 2 [1] 7"};
    EXPECT_EQ(server.journal, expected) << "the server sees its own writes as changes";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        TestSoldier& copy = SoldierOf(*OnClient(i, no.NetworkObjectId()));
        EXPECT_EQ(copy.journal, expected);
        EXPECT_EQ(copy.myName.Value().str(), "Ann");
        EXPECT_EQ(copy.scores.items(), (std::vector<int32_t>{5}));
        EXPECT_EQ(copy.speed.Value(), 3.25f);
        EXPECT_TRUE(copy.dead.Value());
        EXPECT_EQ(copy.carrier.Value(), 0x1122334455667788ull);
        EXPECT_EQ(copy.aim.Value(), Vec3(1, 2, 3));
        EXPECT_EQ(copy.collects.items(), (std::vector<CarriedState>{{11, 42, Vec3(2, 0, 2)}}));
        EXPECT_EQ(copy.transform().position(), Vec3(1, 0, 2));
        EXPECT_TRUE(copy.IsSpawned());
        EXPECT_FALSE(copy.IsOwner());
    }
}

TEST_F(ObjectsFixture, AChangeIsVisibleOnClientsInTheFrameAfterTheWrite) {
    auto& no = SpawnSoldier([](NetworkObject& o) { o.Spawn(); });
    ASSERT_TRUE(world.StepUntil([&] { return OnClient(0, no.NetworkObjectId()) != nullptr; }));
    // the write happens during the host's frame; the clients step right after it
    world.On(world.host(), [&] { SoldierOf(no).teamIndex = 9; });
    world.Step();
    EXPECT_EQ(SoldierOf(*OnClient(0, no.NetworkObjectId())).teamIndex.Value(), 9);
    EXPECT_EQ(SoldierOf(*OnClient(1, no.NetworkObjectId())).teamIndex.Value(), 9);
}

TEST_F(ObjectsFixture, WritesOffTheServerAreRefusedAndLogged) {
    auto& no = SpawnSoldier([](NetworkObject& o) { o.SpawnWithOwnership(1); });
    ASSERT_TRUE(world.StepUntil([&] { return OnClient(0, no.NetworkObjectId()) != nullptr; }));
    TestSoldier& copy = SoldierOf(*OnClient(0, no.NetworkObjectId()));
    world.On(world.client(0), [&] {
        copy.teamIndex = 5;  // even the owner may not write
        copy.scores.Add(1);
    });
    EXPECT_EQ(copy.teamIndex.Value(), 0);
    EXPECT_EQ(copy.scores.Count(), 0);
    EXPECT_EQ(world.clientLog(0).Count(LogLevel::Error, "Only the server can write a replicated value"), 2u);
    world.Step(3);
    EXPECT_EQ(SoldierOf(no).teamIndex.Value(), 0);
}

TEST_F(ObjectsFixture, InitialValuesAreTakenOnAnyDeviceOnlyBeforeTheSpawn) {
    auto& no = SpawnSoldier([](NetworkObject& o) { o.Spawn(); });
    ASSERT_TRUE(world.StepUntil([&] { return OnClient(0, no.NetworkObjectId()) != nullptr; }));
    world.On(world.client(0), [&] {
        auto& unspawned = *world.client(0).Instantiate(SoldierTemplate(), Vec3(0), QuatIdentity()).GetComponent<NetworkObject>();
        SoldierOf(unspawned).teamIndex.SetInitial(3);  // a client builds its copies from templates too
        EXPECT_EQ(SoldierOf(unspawned).teamIndex.Value(), 3);
        SoldierOf(*OnClient(0, no.NetworkObjectId())).teamIndex.SetInitial(4);
    });
    world.On(world.host(), [&] { SoldierOf(no).teamIndex.SetInitial(5); });
    EXPECT_EQ(SoldierOf(no).teamIndex.Value(), 0) << "a spawned object's value changes only by writes";
    EXPECT_EQ(SoldierOf(*OnClient(0, no.NetworkObjectId())).teamIndex.Value(), 0);
    EXPECT_EQ(world.clientLog(0).Count(LogLevel::Error, "An initial value cannot be set on a spawned object"), 1u);
}

TEST_F(ObjectsFixture, PlayerObjectsBelongToTheirClient) {
    auto& p1 = SpawnSoldier([](NetworkObject& o) { o.SpawnAsPlayerObject(1); });
    auto& p0 = SpawnSoldier([](NetworkObject& o) { o.SpawnAsPlayerObject(0); });
    ASSERT_TRUE(world.StepUntil([&] { return OnClient(1, p0.NetworkObjectId()) && OnClient(1, p1.NetworkObjectId()); }));
    struct Case { const char* device; NetworkObject* p1; NetworkObject* p0; bool ownsP1, localP1, ownsP0, localP0; };
    const Case cases[] = {
        {"host", &p1, &p0, false, false, true, true},
        {"client 1", OnClient(0, p1.NetworkObjectId()), OnClient(0, p0.NetworkObjectId()), true, true, false, false},
        {"client 2", OnClient(1, p1.NetworkObjectId()), OnClient(1, p0.NetworkObjectId()), false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        ASSERT_TRUE(c.p1 && c.p0);
        EXPECT_TRUE(c.p1->IsPlayerObject());
        EXPECT_EQ(c.p1->OwnerClientId(), 1u);
        EXPECT_EQ(SoldierOf(*c.p1).IsOwner(), c.ownsP1);
        EXPECT_EQ(SoldierOf(*c.p1).IsLocalPlayer(), c.localP1);
        EXPECT_EQ(SoldierOf(*c.p0).IsOwner(), c.ownsP0);
        EXPECT_EQ(SoldierOf(*c.p0).IsLocalPlayer(), c.localP0);
    }
    EXPECT_EQ(world.hostNet().PlayerObjectOf(1), &p1);
    EXPECT_EQ(world.clientNet(0).PlayerObjectOf(1), cases[1].p1);

    // a leaving client takes its player object with it
    const NetObjectId id = p1.NetworkObjectId();
    world.On(world.client(0), [&] { world.clientNet(0).Shutdown(); });
    ASSERT_TRUE(world.StepUntil([&] { return world.hostNet().FindSpawned(id) == nullptr && OnClient(1, id) == nullptr; }));
    EXPECT_EQ(world.hostNet().PlayerObjectOf(1), nullptr);
}

struct RecordingHandler : InstanceHandler {
    Device* device = nullptr;
    std::vector<std::string> calls;
    NetworkObject* Instantiate(uint64_t owner, Vec3 position, Quat) override {
        calls.push_back("instantiate owner " + std::to_string(owner) + " at x " + std::to_string(static_cast<int>(position.x)));
        auto& obj = device->Instantiate(SoldierTemplate(), position, QuatIdentity());
        obj.SetName("pooled");
        return obj.GetComponent<NetworkObject>();
    }
    void Destroy(NetworkObject& o) override {
        calls.push_back("destroy " + o.gameObject().name());
        o.gameObject().SetActive(false);
    }
};

TEST_F(ObjectsFixture, InstanceHandlersSupplyAndTakeBackTheClientsCopies) {
    RecordingHandler handler;
    handler.device = &world.client(0);
    world.clientNet(0).AddInstanceHandler(SoldierTemplate().id(), &handler);
    auto& no = SpawnSoldier([](NetworkObject& o) { o.SpawnWithOwnership(2); });
    ASSERT_TRUE(world.StepUntil([&] { return OnClient(0, no.NetworkObjectId()) && OnClient(1, no.NetworkObjectId()); }));
    NetworkObject* copy = OnClient(0, no.NetworkObjectId());
    EXPECT_EQ(copy->gameObject().name(), "pooled");
    EXPECT_EQ(OnClient(1, no.NetworkObjectId())->gameObject().name(), "TestSoldier(Clone)") << "no handler: the template";

    const NetObjectId id = no.NetworkObjectId();
    world.On(world.host(), [&] { no.Despawn(true); });
    ASSERT_TRUE(world.StepUntil([&] { return OnClient(0, id) == nullptr; }));
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"instantiate owner 2 at x 1", "destroy pooled"}));
    EXPECT_FALSE(copy->gameObject().IsDestroyed()) << "the handler decides; it kept the object";
    EXPECT_EQ(SoldierOf(*copy).journal.back(), "despawn");
}

TEST_F(ObjectsFixture, InstancesOfATemplateCarryWhatDiffersFromTheLastOneSent) {
    struct Case { const char* name; std::function<void(TestSoldier&)> prepare; bool sameFrameAsNext; };
    const auto full = [](TestSoldier& s) {
        s.myName = "Ann";
        s.teamIndex = 1;
        s.carrier = 7;
        s.aim = Vec3(1, 2, 3);
        s.scores.Add(4);
        s.collects.Add({11, 0, Vec3(1, 0, 1)});
    };
    const Case cases[] = {
        {"every field set", full, true},
        {"one field differs, queued in the same frame", [&](TestSoldier& s) { full(s); s.teamIndex = 2; }, false},
        {"back to the defaults", {}, false},
        {"identical to the last", {}, false},
        {"zeros and longer lists", [](TestSoldier& s) {
             s.myName = "A name longer than twenty-nine bytes";
             s.speed = 0;
             s.dead = true;
             s.aim = Vec3(0);
             for (int i = 1; i <= 3; ++i) s.scores.Add(i);
         }, false},
    };
    std::vector<NetworkObject*> sent;
    std::vector<uint64_t> spawnBytes;
    for (const auto& c : cases) {
        sent.push_back(&SpawnSoldier([](NetworkObject& o) { o.Spawn(); }, c.prepare));
        if (c.sameFrameAsNext) continue;
        const uint64_t before = world.clientNet(0).received().bytes[static_cast<size_t>(MessageKind::SpawnInstance)];
        ASSERT_TRUE(world.StepUntil([&] { return OnClient(0, sent.back()->NetworkObjectId()) && OnClient(1, sent.back()->NetworkObjectId()); }));
        spawnBytes.push_back(world.clientNet(0).received().bytes[static_cast<size_t>(MessageKind::SpawnInstance)] - before);
    }
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const TestSoldier& server = SoldierOf(*sent[i]);
        for (int client = 0; client < 2; ++client) {
            const TestSoldier& copy = SoldierOf(*OnClient(client, sent[i]->NetworkObjectId()));
            EXPECT_EQ(copy.myName.Value().str(), server.myName.Value().str());
            EXPECT_EQ(copy.teamIndex.Value(), server.teamIndex.Value());
            EXPECT_EQ(copy.carrier.Value(), server.carrier.Value());
            EXPECT_EQ(copy.speed.Value(), server.speed.Value());
            EXPECT_EQ(copy.dead.Value(), server.dead.Value());
            EXPECT_EQ(copy.aim.Value(), server.aim.Value());
            EXPECT_EQ(copy.scores.items(), server.scores.items());
            EXPECT_EQ(copy.collects.items(), server.collects.items());
            EXPECT_EQ(copy.journal.front(), server.journal.front()) << "the spawn hook saw the fields";
        }
    }
    ASSERT_EQ(spawnBytes.size(), 4u);
    // an identical instance costs its frame, names and pose and a few bytes of layout and mask
    EXPECT_LE(spawnBytes[2], 24u);
    EXPECT_LT(spawnBytes[2], spawnBytes[1]) << "fewer bytes than one with changed fields";
}

TEST_F(ObjectsFixture, AnObjectHeldBelowADestroyedOneStaysSpawnedWhereItWas) {
    auto& holder = SpawnSoldier([](NetworkObject& o) { o.Spawn(); });
    auto& held = SpawnSoldier([](NetworkObject& o) { o.Spawn(); });
    ASSERT_TRUE(world.StepUntil([&] { return OnClient(0, held.NetworkObjectId()) != nullptr; }));
    NetworkObject& copyHolder = *OnClient(0, holder.NetworkObjectId());
    NetworkObject& copyHeld = *OnClient(0, held.NetworkObjectId());
    world.On(world.client(0), [&] {
        // as a carried flag rides on its carrier: a child 2 units above it
        copyHeld.transform().SetParent(&copyHolder.transform(), false);
        copyHeld.transform().SetLocalPosition({0, 2, 0});
    });
    const Handle<SceneObject> holderObject(&copyHolder.gameObject()), heldObject(&copyHeld.gameObject());
    const NetObjectId holderId = holder.NetworkObjectId();
    world.On(world.host(), [&] { holder.Despawn(true); });
    ASSERT_TRUE(world.StepUntil([&] { return OnClient(0, holderId) == nullptr; }));
    world.Step();
    world.On(world.client(0), [&] {
        EXPECT_FALSE(holderObject) << "the holder is destroyed";
        ASSERT_TRUE(heldObject) << "the held object's own network life goes on";
        EXPECT_EQ(OnClient(0, held.NetworkObjectId()), &copyHeld);
        EXPECT_EQ(copyHeld.transform().parent(), nullptr);
        EXPECT_EQ(copyHeld.transform().position(), Vec3(1, 2, 2)) << "where it was held";
    });
}

// The end of a session despawns every object in the order of their ids: a pooled object (kept by
// its handler) that came before its holder is no longer spawned when the holder goes, and still
// outlives it.
TEST_F(ObjectsFixture, APooledObjectHeldBelowAnotherOutlivesItAtTheEndOfTheSession) {
    struct KeepingHandler : InstanceHandler {
        NetworkObject* Instantiate(uint64_t, Vec3, Quat) override { return nullptr; }
        void Destroy(NetworkObject& o) override { o.gameObject().SetActive(false); }  // back in its pool
    } handler;
    static const Template holderTemplate("TestHolder", [](SceneObject& root) { root.AddComponent<NetworkObject>(); });
    static const bool registered = TemplateRegistry::Register(holderTemplate);
    (void)registered;
    world.hostNet().AddInstanceHandler(SoldierTemplate().id(), &handler);
    auto& held = SpawnSoldier([](NetworkObject& o) { o.Spawn(); });
    NetworkObject& holder = *world.On(world.host(), [&] {
        auto* no = world.host().Instantiate(holderTemplate, Vec3(0), QuatIdentity()).GetComponent<NetworkObject>();
        no->Spawn();
        return no;
    });
    ASSERT_LT(held.NetworkObjectId(), holder.NetworkObjectId());
    const Handle<SceneObject> heldObject(&held.gameObject()), holderObject(&holder.gameObject());
    world.On(world.host(), [&] {
        held.transform().SetParent(&holder.transform(), false);
        world.hostNet().Shutdown();
    });
    world.Step(3);
    world.On(world.host(), [&] {
        EXPECT_FALSE(world.hostNet().IsListening());
        EXPECT_FALSE(holderObject) << "the holder is gone";
        ASSERT_TRUE(heldObject) << "the pooled object is not taken with it";
        EXPECT_EQ(held.transform().parent(), nullptr);
    });
    world.hostNet().RemoveInstanceHandler(SoldierTemplate().id());
}

TEST_F(ObjectsFixture, ALateJoinerReceivesEveryObjectWithItsPresentState) {
    auto& no = SpawnSoldier([](NetworkObject& o) { o.Spawn(); });
    world.On(world.host(), [&] {
        SoldierOf(no).myName = "A name longer than twenty-nine bytes";
        SoldierOf(no).scores.Add(3);
        SoldierOf(no).scores.Add(8);
    });
    world.Step(5);
    NetTestWorld late(1);
    late.On(late.client(0), [&] {
        late.UseLoopbackTransport(late.client(0), false).config().connectPort = world.hostPort();
        late.clientNet(0).StartClient();
    });
    ASSERT_TRUE(late.StepUntil([&] {
        world.Step();
        return late.clientNet(0).FindSpawned(no.NetworkObjectId()) != nullptr;
    }));
    TestSoldier& copy = SoldierOf(*late.clientNet(0).FindSpawned(no.NetworkObjectId()));
    EXPECT_EQ(copy.myName.Value().str(), "A name longer than twenty-nin");
    EXPECT_EQ(copy.scores.items(), (std::vector<int32_t>{3, 8}));
    EXPECT_EQ(copy.journal, (Lines{"spawn name=A name longer than twenty-nin team=0 scores=2"}));
    EXPECT_EQ(late.clientNet(0).LocalClientId(), 3u);
}

TEST_F(ObjectsFixture, ALateJoinerReceivesHundredsOfObjectsAtOnce) {
    // far more than one packet or datagram holds: the batch is cut and ENet fragments the pieces
    std::vector<NetObjectId> ids;
    for (int i = 0; i < 500; ++i) ids.push_back(SpawnSoldier([](NetworkObject& o) { o.Spawn(); }).NetworkObjectId());
    world.Step(2);
    NetTestWorld late(1);
    late.On(late.client(0), [&] {
        late.UseLoopbackTransport(late.client(0), false).config().connectPort = world.hostPort();
        late.clientNet(0).StartClient();
    });
    ASSERT_TRUE(late.StepUntil([&] {
        world.Step();
        return late.clientNet(0).SpawnedObjects().size() == ids.size();
    }));
    EXPECT_NE(late.clientNet(0).FindSpawned(ids.back()), nullptr);
    EXPECT_LE(late.clientNet(0).transport()->stats().largestDatagramReceived, 1200u);
}

}  // namespace
