// Networked scene loading in single mode: every client follows the server's load, scene-placed
// objects are matched by scene id, objects not bound to the scene survive, late joiners catch up.
#include <gtest/gtest.h>

#include "NetTestWorld.h"
#include "TestSoldier.h"
#include "engine/core/SceneFile.h"
#include "engine/net/NetworkComponents.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

// Runs on whichever device loads the scene, so the host and each client build their own Flag. The
// scene id is hashed from a fixed string and therefore comes out equal on all of them, which is
// what lets a client pair its Flag with the server's. Floor has no NetworkObject and stays local
// to each device.
void BuildArena(Device& d) {
    auto& flag = d.CreateObject("Flag");
    flag.SetSceneId(Fnv1a64("Arena/Flag"));
    flag.AddComponent<NetworkObject>();
    flag.AddComponent<TestSoldier>();
    d.CreateObject("Floor");
}

void AddScenes(Device& d) {
    d.scenes.AddCodeScene("Menu", [](Device& dev) { dev.CreateObject("MenuCamera"); });
    d.scenes.AddCodeScene("Arena", BuildArena);
}

// Destroyed objects are left out because AllObjects may still list them. A count of 2 for "Flag"
// would mean that spawning made a second copy beside the one the scene had built.
int CountNamed(Device& d, std::string_view name) {
    int n = 0;
    for (SceneObject* o : d.AllObjects()) n += o->name() == name && !o->IsDestroyed();
    return n;
}

TEST(SceneSync, EveryClientLoadsTheServersSceneAndLateJoinersCatchUp) {
    // Called for its side effect: the first call registers the template, and this happens before
    // any device starts.
    SoldierTemplate();
    NetTestWorld world(2, AddScenes);
    ASSERT_TRUE(world.StartAll());

    // The player outlives the load, so its pointer can be kept. The bullet goes away with the old
    // scene, so only its id is held and looked up again later.
    NetworkObject* player = nullptr;
    NetObjectId bulletId = 0;
    world.On(world.host(), [&] {
        auto& p = world.host().Instantiate(SoldierTemplate(), Vec3(), QuatIdentity());
        player = p.GetComponent<NetworkObject>();
        player->SpawnAsPlayerObject(1, false);
        auto& b = *world.host().Instantiate(SoldierTemplate(), Vec3(), QuatIdentity()).GetComponent<NetworkObject>();
        b.Spawn(true);
        bulletId = b.NetworkObjectId();
    });
    // The bullet was spawned after the player, so waiting for it is meant to cover both. The
    // client's player pointer is taken before the load to be compared after it.
    ASSERT_TRUE(world.StepUntil([&] { return world.clientNet(1).FindSpawned(bulletId) != nullptr; }));
    NetworkObject* playerOnClient = world.clientNet(1).FindSpawned(player->NetworkObjectId());

    ASSERT_TRUE(world.On(world.host(), [&] { return world.hostNet().LoadScene("Arena"); }));
    NetworkObject* flag = nullptr;
    ASSERT_TRUE(world.StepUntil([&] {
        // The Flag need not exist directly after LoadScene returns, so the lookup repeats each
        // frame until it succeeds and then keeps the pointer. The wait ends once the host has
        // spawned the Flag and both clients know its network id.
        if (!flag) flag = world.host().FindObject("Flag") ? world.host().FindObject("Flag")->GetComponent<NetworkObject>() : nullptr;
        return flag && flag->IsSpawned() && world.clientNet(0).FindSpawned(flag->NetworkObjectId()) &&
               world.clientNet(1).FindSpawned(flag->NetworkObjectId());
    }));
    // Set after the Flag has spawned on both clients, so the name has to reach them as a change.
    // The late joiner further down connects after the change and must still end up with the same
    // value.
    world.On(world.host(), [&] { SoldierOf(*flag).myName = "red flag"; });
    world.Step(2);

    EXPECT_EQ(world.hostNet().networkScene(), "Arena");
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Device& d = world.client(i);
        EXPECT_EQ(d.scenes.activeScene().name(), "Arena");
        NetworkObject* copy = world.clientNet(i).FindSpawned(flag->NetworkObjectId());
        // Comparing addresses shows that the spawned object is the one BuildArena made on this
        // client, which an equal name alone would not prove.
        EXPECT_EQ(&copy->gameObject(), d.FindObject("Flag")) << "the scene's own object, matched by scene id";
        EXPECT_EQ(CountNamed(d, "Flag"), 1);
        EXPECT_EQ(SoldierOf(*copy).myName.Value().str(), "red flag");
        EXPECT_EQ(world.clientNet(i).FindSpawned(bulletId), nullptr) << "bound to the old scene";
        EXPECT_NE(world.clientNet(i).FindSpawned(player->NetworkObjectId()), nullptr) << "not bound to the scene";
    }
    // Only the address tells survival from being destroyed and spawned again under the same id.
    EXPECT_EQ(world.clientNet(1).FindSpawned(player->NetworkObjectId()), playerOnClient) << "the same object survived";
    EXPECT_EQ(world.hostNet().FindSpawned(bulletId), nullptr);

    // a client that connects now loads the server's scene first, then gets every object
    NetTestWorld late(1, AddScenes);
    // The second world supplies just a client device: its own host is never started, and the
    // client is pointed at the port of the first world's host.
    late.On(late.client(0), [&] {
        late.UseLoopbackTransport(late.client(0), false).config().connectPort = world.hostPort();
        late.clientNet(0).StartClient();
    });
    // StepUntil steps only the devices of `late`, so the condition itself steps `world`. Without
    // that the server would run no frames and the joining client would get no answer.
    ASSERT_TRUE(late.StepUntil([&] {
        world.Step();
        return late.clientNet(0).FindSpawned(flag->NetworkObjectId()) && late.clientNet(0).FindSpawned(player->NetworkObjectId());
    }));
    EXPECT_EQ(late.client(0).scenes.activeScene().name(), "Arena");
    EXPECT_EQ(SoldierOf(*late.clientNet(0).FindSpawned(flag->NetworkObjectId())).myName.Value().str(), "red flag");
    EXPECT_EQ(CountNamed(late.client(0), "Flag"), 1);
}

TEST(SceneSync, OnlyTheServerLoadsForTheSession) {
    NetTestWorld world(1, AddScenes);
    ASSERT_TRUE(world.StartAll());
    EXPECT_FALSE(world.On(world.client(0), [&] { return world.clientNet(0).LoadScene("Arena"); }));
    EXPECT_TRUE(world.clientLog(0).Contains(LogLevel::Error, "Only the server can load a scene for the session"));
    // AddScenes registers only Menu and Arena, so even the server is refused a name it does not
    // know.
    EXPECT_FALSE(world.On(world.host(), [&] { return world.hostNet().LoadScene("Nowhere"); }));
}

}  // namespace

TEST(SceneSync, SceneFilesPlaceNetworkComponentsAndReportBadFields) {
    // Comes before the build because the scene file names its components by type string.
    RegisterNetworkComponents();
    Device device{DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt}};
    Device::Scope scope(device);
    // Capturing starts before the build, since the field errors are logged while the objects are
    // being made.
    auto log = device.log.Capture();
    // Crate sets four fields to values checked below and Plain sets none. Still and Shaky carry
    // one bad value each: a send rate of 0, which fails "> 0", and a threshold of -1.
    const auto doc = nlohmann::json::parse(R"({ "objects": [
      { "name": "Crate", "components": [ { "type": "NetworkObject" },
        { "type": "NetworkTransform", "sendRate": 20, "positionThreshold": 0.05, "rotationThreshold": 2, "interpolate": false } ] },
      { "name": "Plain", "components": [ { "type": "NetworkObject" }, { "type": "NetworkTransform" } ] },
      { "name": "Still", "components": [ { "type": "NetworkTransform", "sendRate": 0 } ] },
      { "name": "Shaky", "components": [ { "type": "NetworkTransform", "positionThreshold": -1 } ] } ] })");
    BuildSceneObjects(device, doc, "Test");

    SceneObject* crate = device.FindObject("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_NE(crate->GetComponent<NetworkObject>(), nullptr);
    auto* t = crate->GetComponent<NetworkTransform>();
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->sendRate, 20);
    EXPECT_FLOAT_EQ(t->positionThreshold, 0.05f);
    EXPECT_FLOAT_EQ(t->rotationThreshold, 2);
    EXPECT_FALSE(t->interpolate);
    // Expected values come from a fresh component, so the send rate check keeps holding if the
    // default is changed.
    const NetworkTransform defaults;
    auto* plain = device.FindObject("Plain")->GetComponent<NetworkTransform>();
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->sendRate, defaults.sendRate);
    EXPECT_TRUE(plain->interpolate);

    // A bad field costs the object that component only. The object itself is still built, which is
    // why FindObject can be dereferenced here.
    EXPECT_EQ(device.FindObject("Still")->GetComponent<NetworkTransform>(), nullptr);
    EXPECT_EQ(device.FindObject("Shaky")->GetComponent<NetworkTransform>(), nullptr);
    EXPECT_TRUE(log->ContainsPrefix(LogLevel::Error, "Scene file: component NetworkTransform: field \"sendRate\" must be a number > 0"));
    EXPECT_TRUE(log->ContainsPrefix(LogLevel::Error, "Scene file: component NetworkTransform: field \"positionThreshold\""));
}
