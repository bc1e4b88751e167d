#include <gtest/gtest.h>

#include "engine/core/Device.h"
#include "engine/core/Template.h"
#include "game/presentation/Pool.h"
#include "game/presentation/PoolManager.h"

using namespace Ruckmoor;
using Engine::LogLevel;
using Engine::SceneObject;

namespace {

struct Lifecycle : Engine::Component {
    std::vector<std::string>* journal = nullptr;
    void OnMessage(const Engine::Message& m) override {
        if (journal) journal->push_back(std::string(m.name()) + (gameObject().activeSelf() ? " active" : " inactive"));
    }
};

const Engine::Template kBullet("Bullet", [](SceneObject& root) { root.AddComponent<Lifecycle>(); });

struct PoolFixture : ::testing::Test {
    Engine::Device device{Engine::DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt}};
    Engine::Device::Scope scope{device};
    std::shared_ptr<Engine::CaptureSink> log = device.log.Capture();

    Pool& MakePool(int preLoad, bool limit, int maxCount, const Engine::Template* prefab = &kBullet) {
        device.BeginConstruction();  // fields are set before Awake, as a scene file does
        auto& obj = device.CreateObject("Pool");
        auto& pool = obj.AddComponent<Pool>();
        pool.prefab = prefab;
        pool.preLoad = preLoad;
        pool.limit = limit;
        pool.maxCount = maxCount;
        device.EndConstruction();
        device.RunFrame(0.1f);  // Start preloads
        return pool;
    }
    SceneObject* Spawn() { return PoolManager::Spawn(kBullet, {}, Engine::QuatIdentity()); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) device.RunFrame(0.1f);
    }
};

TEST_F(PoolFixture, LimitAppliesOnlyWhenNoInactiveInstanceIsLeft) {
    Pool& pool = MakePool(3, true, 2);
    EXPECT_EQ(pool.inactive.size(), 3u);
    ASSERT_NE(Spawn(), nullptr);
    ASSERT_NE(Spawn(), nullptr);
    ASSERT_NE(Spawn(), nullptr);  // preloaded instances beyond maxCount are all handed out
    EXPECT_EQ(Spawn(), nullptr);
    EXPECT_EQ(pool.active.size(), 3u);
    EXPECT_TRUE(pool.inactive.empty());
}

TEST_F(PoolFixture, InactiveInstancesAreReusedFirstInFirstOut) {
    Pool& pool = MakePool(0, false, 0);
    SceneObject* a = Spawn();
    SceneObject* b = Spawn();
    PoolManager::Despawn(*b);
    PoolManager::Despawn(*a);
    EXPECT_EQ(Spawn(), b);
    EXPECT_EQ(Spawn(), a);
    EXPECT_EQ(pool.totalCount(), 2);
    EXPECT_EQ(a->parent(), &pool.gameObject());
}

TEST_F(PoolFixture, MessagesArriveWhileTheInstanceIsActive) {
    MakePool(0, false, 0);
    std::vector<std::string> journal;
    SceneObject* a = Spawn();
    a->GetComponent<Lifecycle>()->journal = &journal;
    PoolManager::Despawn(*a);
    PoolManager::Spawn(kBullet, {1, 2, 3}, Engine::QuatIdentity());
    EXPECT_EQ(journal, (std::vector<std::string>{"OnDespawn active", "OnSpawn active"}));
    EXPECT_EQ(a->transform().position(), Engine::Vec3(1, 2, 3));
}

TEST_F(PoolFixture, AnUnregisteredTemplateGetsANewPoolAndNumberedNames) {
    SceneObject* first = Spawn();
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Prefab not found in existing pool: Bullet New Pool has been created."));
    ASSERT_NE(device.FindObject("Pool Bullet"), nullptr);
    EXPECT_EQ(first->name(), "Bullet(Clone)001");
    SceneObject* last = nullptr;
    for (int i = 2; i <= 1000; ++i) last = Spawn();
    EXPECT_EQ(last->name(), "Bullet(Clone)1000");
}

TEST_F(PoolFixture, ReturningTwiceThroughTheRegistryIsAnError) {
    Pool& pool = MakePool(0, false, 0);
    SceneObject* a = Spawn();
    PoolManager::Despawn(*a, 0);  // at once, without a routine
    EXPECT_EQ(pool.inactive.size(), 1u);
    EXPECT_EQ(device.routines.RunningCount(), 0u);
    PoolManager::Despawn(*a);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "PoolManager couldn't find Pool for instance: " + a->name()));
    EXPECT_EQ(pool.inactive.size(), 1u);
    pool.Despawn(*a);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Can't despawn - Instance not found: " + a->name() + " in Pool Pool"));
}

TEST_F(PoolFixture, TimedReturnsFollowTheInstanceNotOneUseOfIt) {
    Pool& pool = MakePool(0, false, 0);
    SceneObject* a = Spawn();
    PoolManager::Despawn(*a, 0.35f);
    Frames(2);
    PoolManager::Despawn(*a);
    EXPECT_EQ(Spawn(), a);  // handed out again before the deadline
    Frames(1);
    EXPECT_TRUE(pool.IsActive(*a));
    Frames(1);  // game time 0.5 passes the deadline of 0.45
    EXPECT_FALSE(pool.IsActive(*a));

    SceneObject* b = Spawn();
    PoolManager::Despawn(*b, 0.2f);
    PoolManager::Despawn(*b);  // returned meanwhile: the timed return finds it inactive
    Frames(4);
    ASSERT_EQ(pool.inactive.size(), 1u);
    EXPECT_EQ(pool.inactive.front().Get(), b);
    EXPECT_FALSE(log->ContainsPrefix(LogLevel::Warning, "Can't despawn"));
}

TEST_F(PoolFixture, DestroyingInactiveInstances) {
    Pool& pool = MakePool(2, false, 0);
    pool.DestroyUnused(true);
    EXPECT_EQ(pool.inactive.size(), 2u);
    pool.DestroyCount(2);  // equal to the inactive count: no warning
    EXPECT_TRUE(pool.inactive.empty());
    EXPECT_TRUE(log->Texts(LogLevel::Warning).empty());

    for (int i = 0; i < 3; ++i) Spawn();
    for (auto h : std::vector(pool.active)) PoolManager::Despawn(*h.Get());
    pool.DestroyCount(5);
    EXPECT_TRUE(log->Contains(LogLevel::Warning,
                              "Destroy Count value: 5 is greater than inactive Count: 3. Destroying all available "
                              "inactive objects of type: Bullet. Use DestroyUnused(false) instead to achieve the same."));
    EXPECT_TRUE(pool.inactive.empty());
    Frames(1);
    EXPECT_EQ(pool.transform().childCount(), 0u);
}

TEST_F(PoolFixture, RegistryRefusesSecondPoolsAndMissingTemplates) {
    Pool& first = MakePool(0, false, 0);
    Pool& second = MakePool(0, false, 0);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Pool with prefab Bullet has already been added to Pools Dictionary."));
    Spawn();
    EXPECT_EQ(first.active.size(), 1u);
    EXPECT_TRUE(second.active.empty());

    PoolManager::CreatePool(kBullet, 0, false, 0);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Pool Manager already contains Pool for prefab: Bullet"));

    Pool& empty = MakePool(0, false, 0, nullptr);
    empty.PreLoad();
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Prefab in pool empty! No Preload happening. Please check references."));
    PoolManager::Add(empty);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Prefab of pool: Pool is empty! Can't add pool to Pools Dictionary."));
}

TEST_F(PoolFixture, DestroyingThePoolManagerEmptiesTheTable) {
    auto& manager = device.CreateObject("PoolManager").AddComponent<PoolManager>();
    MakePool(0, false, 0);
    EXPECT_EQ(PoolManager::Pools().size(), 1u);
    device.Destroy(manager.gameObject());
    Frames(1);
    EXPECT_TRUE(PoolManager::Pools().empty());
}

}  // namespace
