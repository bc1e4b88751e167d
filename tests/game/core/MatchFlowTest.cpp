// The match manager across devices: the rules a host overrides for its run reach its clients, and
// the carried-collectible list moves every device's collectible (taken, returned, dropped, and
// dropped by a carrier that dies).
#include <gtest/gtest.h>

#include "engine/core/Template.h"
#include "engine/net/NetworkObject.h"
#include "game/core/CarriedCollectible.h"
#include "tests/game/GameTestWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::GameTestWorld;
using Engine::LogLevel;

namespace {

TEST(MatchFlowTest, TheHostsOverriddenRulesHoldOnEveryDeviceAndUnplayableOnesAreRefused) {
    struct Case { const char* name; int maxScore; int respawnTime; bool friendlyFire; int wantScore; int wantWait; };
    const Case cases[] = {
        {"every rule overridden", 3, 2, true, 3, 2},
        {"a score limit of 0 and a negative wait are refused", 0, -1, true, 50, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GameTestWorld world(1, 7, [&](Engine::Device& d, int i) {
            if (i != 0) return;  // the host's settings only
            d.settings.Set(MatchRules::kMaxScoreSetting, k.maxScore);
            d.settings.Set(MatchRules::kRespawnTimeSetting, k.respawnTime);
            d.settings.Set(MatchRules::kFriendlyFireSetting, k.friendlyFire);
        });
        world.HostOffline();
        world.Join(0);
        for (int d = 0; d < 2; ++d) {
            const GameManager& match = *GameTestWorld::On(world.device(d), [] { return GameManager::GetInstance(); });
            EXPECT_EQ(match.maxScore, k.wantScore) << d;
            EXPECT_EQ(match.respawnTime, k.wantWait) << d;
            EXPECT_TRUE(match.friendlyFire) << d;
        }
        if (k.wantScore == 50) {
            EXPECT_TRUE(world.log(0).Contains(LogLevel::Error, "Setting match.maxScore ignored: a score limit of 0 ends no match"));
        }
    }
}

// A collectible that records what the match manager asked of it.
struct RecordingFlag : Engine::NetComponent, CarriedCollectible {
    std::vector<std::string> calls;
    Engine::Vec3 home{0};
    void Awake() override { home = transform().position(); }
    uint64_t CollectibleId() const override { return NetworkObjectId(); }
    Engine::Vec3 HomePosition() const override { return home; }
    void Pickup(uint64_t carrierId) override { calls.push_back("pickup " + std::to_string(carrierId)); }
    void Return() override { calls.push_back("return"); }
    void Drop(Engine::Vec3 at) override { calls.push_back("drop " + std::to_string(static_cast<int>(at.x))); }
};

const Engine::Template& FlagTemplate() {
    static const Engine::Template flag("TestFlag", [](Engine::SceneObject& root) {
        root.AddComponent<Engine::NetworkObject>();
        root.AddComponent<RecordingFlag>();
    });
    return flag;
}

TEST(MatchFlowTest, TheCarriedListMovesTheFlagOnEveryDeviceAndADyingCarrierDropsIt) {
    Engine::TemplateRegistry::Register(FlagTemplate());
    GameTestWorld world(1);
    world.HostOffline();
    world.Join(0);
    const Engine::Vec3 home(4, 0, 4);
    RecordingFlag& flag = *GameTestWorld::On(world.host(), [&] {
        Engine::SceneObject& obj = world.host().Instantiate(FlagTemplate(), home, Engine::QuatIdentity());
        obj.GetComponent<Engine::NetworkObject>()->Spawn(true);
        return obj.GetComponent<RecordingFlag>();
    });
    const uint64_t id = GameTestWorld::On(world.host(), [&] { return flag.NetworkObjectId(); });
    ASSERT_TRUE(world.StepUntil([&] { return GameTestWorld::Net(world.client(0)).FindSpawned(id) != nullptr; }));
    RecordingFlag& copy = *GameTestWorld::On(world.client(0), [&] {
        return GameTestWorld::Net(world.client(0)).FindSpawned(id)->gameObject().GetComponent<RecordingFlag>();
    });
    GameManager& match = *GameTestWorld::On(world.host(), [] { return GameManager::GetInstance(); });
    const auto write = [&](Engine::Vec3 at, uint64_t carrier) {
        GameTestWorld::On(world.host(), [&] { match.AddBufferedCollectible(id, at, carrier); });
        world.Step(3);
    };
    write({9, 0, 9}, 77);
    write(home, 0);                   // exactly at the spawner: a return
    write({-6, 0, 2}, 0);             // elsewhere: a drop
    GameTestWorld::On(world.host(), [&] {
        match.AddBufferedCollectible(0, {1, 0, 1}, 5);       // an entry of no object
        match.AddBufferedCollectible(123456, {1, 0, 1}, 5);  // an object that is not here
    });
    world.Step(3);
    const std::vector<std::string> moves = {"pickup 77", "return", "drop -6"};
    EXPECT_EQ(flag.calls, moves);
    EXPECT_EQ(copy.calls, moves);

    // the host's soldier carries it and dies: it falls where the carrier stood
    Player& carrier = *GameTestWorld::LocalCharacter(world.host());
    Player& shooter = *GameTestWorld::LocalCharacter(world.client(0));
    const uint64_t shooterId = GameTestWorld::On(world.client(0), [&] { return shooter.NetworkObjectId(); });
    GameTestWorld::On(world.host(), [&] {
        carrier.transform().SetPosition({12, 0, 3});
        flag.transform().SetParent(&carrier.transform(), true);
        flag.gameObject().SetActive(false);  // carried flags may be hidden: still found
        carrier.TakeDamageServerRpc(carrier.health, shooterId);
    });
    world.Step(3);
    EXPECT_EQ(copy.calls.back(), "drop 12");
    EXPECT_EQ(match.collects.Count(), 3);
    EXPECT_EQ(match.collects[0], (CollectibleState{id, 0, {12, 0, 3}}));
}

}  // namespace
