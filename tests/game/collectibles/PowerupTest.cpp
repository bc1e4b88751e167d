// Power-ups on a host and a client: each kind's rule and the case it refuses, a used power-up
// leaving every device and coming back after its delay, and the spawn point's bookkeeping.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/collectibles/AKPowerupBullet.h"
#include "game/collectibles/PowerupHealth.h"
#include "game/collectibles/PowerupShield.h"
#include "game/collectibles/SgsPowerupBullet.h"
#include "game/collectibles/ShellerGunPowerupBullet.h"
#include "game/presentation/AudioManager.h"
#include "tests/game/collectibles/CollectibleWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::CollectibleWorld;

namespace {

struct PowerupFixture : ::testing::Test {
    CollectibleWorld world{1, "TDM_Yard"};
    Player& soldier = world.AddSoldier("Medic", 0, CollectibleWorld::kAway);

    /// Whether the spawn point holds a power-up on the host and on the client.
    std::pair<bool, bool> Held(std::string_view spawner) {
        return {CollectibleWorld::Placed(world.host(), spawner) != nullptr,
                CollectibleWorld::Placed(world.client(0), spawner) != nullptr};
    }
};

TEST_F(PowerupFixture, EachKindChangesThePlayerOrIsNotUsed) {
    struct State { int health, shield, bullet, ammo; };
    struct Case {
        const char* name;
        const char* spawner;
        int amount, bulletIndex;
        State before;
        bool used;
        State after;
    };
    const Case cases[] = {
        {"full health: not used", "Health1", 5, 0, {10, 0, 0, 0}, false, {10, 0, 0, 0}},
        {"8 of 10 plus 5 ends at 10", "Health1", 5, 0, {8, 0, 0, 0}, true, {10, 0, 0, 0}},
        {"3 plus 5 is 8", "Health1", 5, 0, {3, 0, 0, 0}, true, {8, 0, 0, 0}},
        {"the shield at the amount: not used", "Shield1", 3, 0, {10, 3, 0, 0}, false, {10, 3, 0, 0}},
        {"a shield of 1 becomes 3", "Shield1", 3, 0, {10, 1, 0, 0}, true, {10, 3, 0, 0}},
        {"a larger shield is lowered to the amount", "Shield1", 3, 0, {10, 5, 0, 0}, true, {10, 3, 0, 0}},
        {"the same weapon with exactly the shots: not used", "AK", 5, 4, {10, 0, 4, 5}, false, {10, 0, 4, 5}},
        {"the same weapon with fewer shots is refilled", "AK", 5, 4, {10, 0, 4, 2}, true, {10, 0, 4, 5}},
        {"another special weapon is swapped", "SGS", 5, 3, {10, 0, 4, 2}, true, {10, 0, 3, 5}},
        {"the standard gun takes the special one", "Bouncer", 5, 1, {10, 0, 0, 0}, true, {10, 0, 1, 5}},
        {"the sheller", "Sheller", 5, 5, {10, 0, 0, 0}, true, {10, 0, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollectibleWorld::On(world.host(), [&] {
            Collectible* rule = CollectibleWorld::Placed(world.host(), c.spawner);
            ASSERT_NE(rule, nullptr);
            if (auto* health = dynamic_cast<PowerupHealth*>(rule)) health->amount = c.amount;
            if (auto* shield = dynamic_cast<PowerupShield*>(rule)) shield->amount = c.amount;
            if (auto* weapon = dynamic_cast<PowerupBullet*>(rule)) weapon->amount = c.amount, weapon->bulletIndex = c.bulletIndex;
            soldier.health = c.before.health;
            soldier.shield = c.before.shield;
            soldier.currentBullet = c.before.bullet;
            soldier.ammo = c.before.ammo;
            EXPECT_EQ(rule->Apply(&soldier), c.used);
            EXPECT_FALSE(rule->Apply(nullptr)) << "no player, no change";
            EXPECT_EQ(soldier.health, c.after.health);
            EXPECT_EQ(soldier.shield, c.after.shield);
            EXPECT_EQ(soldier.currentBullet, c.after.bullet);
            EXPECT_EQ(soldier.ammo, c.after.ammo);
        });
    }
}

TEST_F(PowerupFixture, AUsedPowerupLeavesEveryDeviceWithItsSoundAndComesBackAfterItsDelay) {
    ObjectSpawner& spawner = CollectibleWorld::Spawner(world.host(), "Health1");
    const auto* pack = CollectibleWorld::Placed<PowerupHealth>(world.host(), "Health1");
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(Held("Health1"), std::make_pair(true, true));
    const uint64_t soundsBefore[] = {CollectibleWorld::On(world.host(), [] { return AudioManager::OneShotsPlayed(); }),
                                     CollectibleWorld::On(world.client(0), [] { return AudioManager::OneShotsPlayed(); })};
    CollectibleWorld::On(world.host(), [&] { soldier.health = 2; });
    world.Touch(soldier, world.Home("Health1"));
    ASSERT_TRUE(world.StepFor(1, [&] { return Held("Health1") == std::make_pair(false, false); }));
    EXPECT_EQ(soldier.health, 2 + pack->amount);
    Player* copy = CollectibleWorld::CopyOn(world.client(0), soldier);
    ASSERT_TRUE(world.StepFor(1, [&] { return copy->health == soldier.health; }));
    EXPECT_GT(CollectibleWorld::On(world.host(), [] { return AudioManager::OneShotsPlayed(); }), soundsBefore[0]);
    EXPECT_GT(CollectibleWorld::On(world.client(0), [] { return AudioManager::OneShotsPlayed(); }), soundsBefore[1])
        << "the client returns its copy to a pool of its own";

    // the soldier still stands on the spot: the new pack is there for the next one to need it
    world.StepFor(static_cast<float>(spawner.respawnTime) - 0.5f);
    EXPECT_EQ(Held("Health1"), std::make_pair(false, false)) << "not before the delay";
    ASSERT_TRUE(world.StepFor(1, [&] { return Held("Health1") == std::make_pair(true, true); }));
    EXPECT_EQ(spawner.tally().spawned, 2u);
    EXPECT_EQ(spawner.tally().used, 1u);
    EXPECT_EQ(CollectibleWorld::Spawner(world.client(0), "Health1").tally().used, 1u);
}

TEST_F(PowerupFixture, ARefusedPowerupStaysWhereItIsAndOnlyCharactersUseThem) {
    const Collectible* before = CollectibleWorld::Placed(world.host(), "Health1");
    world.Touch(soldier, world.Home("Health1"));  // at full health
    // a crate pushed onto the spot is no character
    CollectibleWorld::On(world.host(), [&] {
        Engine::SceneObject& crate = world.host().CreateObject("Crate");
        crate.AddComponent<Engine::BoxCollider>();
        crate.AddComponent<Engine::Rigidbody>();
        crate.transform().SetPosition(world.Home("Health1") + Engine::Vec3(0, 0.5f, 0));
    });
    world.StepFor(2);
    EXPECT_EQ(CollectibleWorld::Placed(world.host(), "Health1"), before);
    EXPECT_EQ(Held("Health1"), std::make_pair(true, true));
    EXPECT_EQ(CollectibleWorld::Spawner(world.host(), "Health1").tally().used, 0u);
}

TEST_F(PowerupFixture, WithoutRespawnAUsedSpotStaysEmpty) {
    ObjectSpawner& spawner = CollectibleWorld::Spawner(world.host(), "Shield1");
    CollectibleWorld::On(world.host(), [&] { spawner.respawn = false; });
    world.Touch(soldier, world.Home("Shield1"));
    ASSERT_TRUE(world.StepFor(1, [&] { return Held("Shield1") == std::make_pair(false, false); }));
    EXPECT_EQ(soldier.shield, 3);
    world.StepFor(static_cast<float>(spawner.respawnTime) * 2);
    EXPECT_EQ(Held("Shield1"), std::make_pair(false, false));
}

TEST_F(PowerupFixture, TwoSoldiersOnOnePackInTheSameStepHealOnlyOne) {
    Player& other = world.AddSoldier("Other", 0, CollectibleWorld::kAway);
    const int amount = CollectibleWorld::Placed<PowerupHealth>(world.host(), "Health1")->amount;
    CollectibleWorld::On(world.host(), [&] { soldier.health = 3; other.health = 3; });
    world.Put(soldier, world.Home("Health1"));
    world.Put(other, world.Home("Health1") + Engine::Vec3(0.3f, 0, 0));
    ASSERT_TRUE(world.StepFor(1, [&] { return Held("Health1") == std::make_pair(false, false); }));
    EXPECT_EQ(soldier.health + other.health, 3 + 3 + amount)
        << "health " << soldier.health << " and " << other.health;
}

TEST_F(PowerupFixture, TwoSpotsOfOneKindEachKeepTheirOwnPowerupAsInstancesComeBack) {
    // the pool hands an instance back to whichever spot asks first; the one that waits longer must
    // still get a power-up of its own
    ObjectSpawner& slow = CollectibleWorld::Spawner(world.host(), "Health1");
    ObjectSpawner& quick = CollectibleWorld::Spawner(world.host(), "Health2");
    CollectibleWorld::On(world.host(), [&] {
        slow.respawnTime = 4;
        quick.respawnTime = 1;
        soldier.health = 1;
    });
    world.Touch(soldier, world.Home("Health1"));
    ASSERT_TRUE(world.StepFor(1, [&] { return !CollectibleWorld::Placed(world.host(), "Health1"); }));
    CollectibleWorld::On(world.host(), [&] { soldier.health = 1; });
    world.Touch(soldier, world.Home("Health2"));
    ASSERT_TRUE(world.StepFor(1, [&] { return !CollectibleWorld::Placed(world.host(), "Health2"); }));
    world.Put(soldier, CollectibleWorld::kAway);
    world.StepFor(5);
    for (Engine::Device* d : {&world.host(), &world.client(0)}) {
        SCOPED_TRACE(d->name());
        for (const char* name : {"Health1", "Health2"}) {
            SCOPED_TRACE(name);
            const Collectible* pack = CollectibleWorld::Placed(*d, name);
            ASSERT_NE(pack, nullptr);
            EXPECT_EQ(CollectibleWorld::On(*d, [&] { return pack->spawner.Get(); }), &CollectibleWorld::Spawner(*d, name));
        }
        EXPECT_NE(CollectibleWorld::Placed(*d, "Health1"), CollectibleWorld::Placed(*d, "Health2"));
    }
}

}  // namespace
