#include <gtest/gtest.h>

#include "engine/net/NetworkObject.h"
#include "game/presentation/Pool.h"
#include "game/presentation/PoolManager.h"
#include "tests/game/GameTestWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::GameTestWorld;

namespace {

const Engine::Template kShell("TestShell", [](Engine::SceneObject& root) { root.AddComponent<Engine::NetworkObject>(); });

TEST(NetworkedPoolTest, EveryDeviceDrawsReplicatedInstancesFromItsOwnPool) {
    Engine::TemplateRegistry::Register(kShell);
    GameTestWorld world(1);
    world.HostOffline();
    world.Join(0);
    for (int i = 0; i < 2; ++i)
        GameTestWorld::On(world.device(i), [] { PoolManager::CreatePool(kShell, 2, false, 0); });
    world.Step(2);  // the pools preload on their first frame

    Engine::NetObjectId id = 0;
    GameTestWorld::On(world.host(), [&] {
        Engine::SceneObject* shell = PoolManager::Spawn(kShell, {1, 0, 2}, Engine::QuatIdentity());
        auto* net = shell->GetComponent<Engine::NetworkObject>();
        net->Spawn(true);
        id = net->NetworkObjectId();
    });
    Engine::Device& c = world.client(0);
    ASSERT_TRUE(world.StepUntil([&] { return GameTestWorld::Net(c).FindSpawned(id) != nullptr; }));
    GameTestWorld::On(c, [&] {
        Engine::SceneObject& copy = GameTestWorld::Net(c).FindSpawned(id)->gameObject();
        Pool* pool = PoolManager::GetPool(copy);
        ASSERT_NE(pool, nullptr);  // the client's own pool supplied it
        EXPECT_EQ(pool->totalCount(), 2);
        EXPECT_EQ(copy.name(), "TestShell(Clone)001");
        EXPECT_EQ(copy.transform().position(), Engine::Vec3(1, 0, 2));
    });

    // the server's despawn leaves the client's copy to its own return
    GameTestWorld::On(world.host(), [&] {
        Engine::NetworkObject* net = GameTestWorld::Net(world.host()).FindSpawned(id);
        PoolManager::Despawn(net->gameObject());
        net->Despawn(true);
    });
    ASSERT_TRUE(world.StepUntil([&] { return GameTestWorld::Net(c).FindSpawned(id) == nullptr; }));
    GameTestWorld::On(c, [&] {
        Pool* pool = nullptr;
        for (auto& [t, h] : PoolManager::Pools())
            if (t == &kShell) pool = h.Get();
        ASSERT_NE(pool, nullptr);
        ASSERT_EQ(pool->active.size(), 1u);
        Engine::SceneObject* copy = pool->active.front().Get();
        EXPECT_TRUE(copy->activeSelf());
        pool->Despawn(*copy->GetComponent<Engine::NetworkObject>());
        EXPECT_EQ(pool->inactive.size(), 2u);
    });
}

}  // namespace

namespace {

const Engine::Template kEarlyShell("TestEarlyShell", [](Engine::SceneObject& root) { root.AddComponent<Engine::NetworkObject>(); });

TEST(NetworkedPoolTest, ACopyTakenBackBeforeTheServersDespawnIsNotHandedOutForANewObject) {
    Engine::TemplateRegistry::Register(kEarlyShell);
    GameTestWorld world(1);
    world.HostOffline();
    world.Join(0);
    for (int i = 0; i < 2; ++i)
        GameTestWorld::On(world.device(i), [] { PoolManager::CreatePool(kEarlyShell, 0, false, 0); });
    world.Step(2);
    const auto spawn = [&] {
        return GameTestWorld::On(world.host(), [&] {
            auto* net = PoolManager::Spawn(kEarlyShell, {0, 0, 0}, Engine::QuatIdentity())->GetComponent<Engine::NetworkObject>();
            net->Spawn(true);
            return net->NetworkObjectId();
        });
    };
    Engine::Device& c = world.client(0);
    const Engine::NetObjectId first = spawn();
    ASSERT_TRUE(world.StepUntil([&] { return GameTestWorld::Net(c).FindSpawned(first) != nullptr; }));
    // the client's copy ends here first (it met a wall), while the server's still flies
    GameTestWorld::On(c, [&] { PoolManager::Despawn(GameTestWorld::Net(c).FindSpawned(first)->gameObject(), 0); });
    world.log(1).Clear();
    const Engine::NetObjectId second = spawn();
    ASSERT_TRUE(world.StepUntil([&] { return GameTestWorld::Net(c).FindSpawned(second) != nullptr; }));
    EXPECT_TRUE(world.log(1).Texts(Engine::LogLevel::Error).empty()) << world.log(1).Texts(Engine::LogLevel::Error).front();
    GameTestWorld::On(c, [&] {
        EXPECT_NE(GameTestWorld::Net(c).FindSpawned(first), GameTestWorld::Net(c).FindSpawned(second));
        EXPECT_TRUE(GameTestWorld::Net(c).FindSpawned(second)->gameObject().activeSelf());
    });
}

}  // namespace
