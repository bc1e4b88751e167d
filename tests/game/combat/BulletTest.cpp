// Bullets on several devices: direct hits and whom they spare, walls, bounces, triggers, the
// timed return, area damage up to maxTargets with friendly fire off and on, and a sweep of shots
// at every angle into a wall.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include <glm/geometric.hpp>

#include "tests/game/combat/CombatWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::CombatWorld;

namespace {

constexpr float kH = CombatWorld::kHeight;
constexpr float kChest = kH + 1.4f;  ///< where bullets fly: chest height of a soldier standing at kH

// Pools belong to a device, so the search runs in that device's context and matches the template's
// name. It returns null when no pool of that name exists there.
Pool* PoolOf(Engine::Device& d, std::string_view name) {
    return CombatWorld::On(d, [&]() -> Pool* {
        for (auto& [t, h] : PoolManager::Pools())
            if (t->name() == name) return h.Get();
        return nullptr;
    });
}

// A missing pool means that nothing of the type is flying, so this can be asked before the first
// shot.
bool Flying(Engine::Device& d, std::string_view bulletName) {
    const Pool* pool = PoolOf(d, bulletName);
    return pool && !pool->active.empty();
}

// A host (team 0) and two clients (blue, team 1, and red, team 0).
struct BulletTest : ::testing::Test {
    // The world must stay the first member: the references below are initialised from it in
    // declaration order.
    CombatWorld world{2};
    Player& host = CombatWorld::Own(world.host());
    Player& blue = CombatWorld::Own(world.client(0));
    Player& red = CombatWorld::Own(world.client(1));
    // Shots are fired by the server's copy of the shooter, so the host's character is looked up
    // there once.
    Player& hostOnHost = *CombatWorld::CopyOn(world.host(), host);

    // Health is read from the host's copy, whichever device the character belongs to.
    int HealthOf(const Player& p) { return CombatWorld::CopyOn(world.host(), p)->health; }
    /// Fires from `from` northwards and waits until no bullet of the type flies on any device.
    Engine::SceneObject* FireAndWait(int type, Engine::Vec3 from, std::optional<uint64_t> owner = std::nullopt) {
        Engine::SceneObject* bullet = world.Fire(hostOnHost, type, from, 0, owner);
        const std::string name(kBulletTuning[static_cast<size_t>(type)].name);
        // The first steps give the shot time to reach the client. Without them the wait below
        // could end before the client's copy has appeared.
        world.Step(3);
        world.StepUntil([&] { return !Flying(world.host(), name) && !Flying(world.client(0), name); }, 120);
        world.Step(3);  // the damage calls of the last contact land
        return bullet;
    }
};

// Blue stands 5 units in front of the muzzle and loses 3 of 10 health. The hit then has to show on
// every device: the bullet ends, the shooter is recorded and the effects play.
TEST_F(BulletTest, ADirectHitHurtsAnEnemyAndEndsTheBulletOnEveryDevice) {
    world.Place(host, {0, kH, 0});
    world.Place(blue, {0, kH, 6});
    // The pools live on between shots, so effects are counted as a difference from the numbers
    // taken before firing.
    const uint64_t sparksBefore[] = {PoolOf(world.host(), "HitSparks")->spawnCount(),
                                     PoolOf(world.client(0), "HitSparks")->spawnCount()};
    Engine::SceneObject* bullet = world.Fire(hostOnHost, 0, {0, kChest, 1}, 0);
    ASSERT_TRUE(world.StepUntil([&] { return HealthOf(blue) == 7; }, 60));
    world.Step(5);
    EXPECT_FALSE(bullet->activeSelf()) << "the server's bullet ended at the hit";
    EXPECT_LT(bullet->transform().position().z, 6.0f);
    EXPECT_FALSE(Flying(world.client(0), "Bullet")) << "and so did the client's copy";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Each device has its own objects, so the victim and the expected shooter are both looked
        // up on the device being checked.
        Player* copy = CombatWorld::CopyOn(world.device(i), blue);
        Player* shooter = CombatWorld::CopyOn(world.device(i), host);
        CombatWorld::On(world.device(i), [&] {
            EXPECT_EQ(copy->killedBy.Get(), &shooter->gameObject()) << "every device records the shooter";
        });
    }
    // a hit effect at the character and the end of the flight, on each device
    EXPECT_EQ(PoolOf(world.host(), "HitSparks")->spawnCount(), sparksBefore[0] + 2);
    EXPECT_EQ(PoolOf(world.client(0), "HitSparks")->spawnCount(), sparksBefore[1] + 2);
}

TEST_F(BulletTest, TheShooterTeammatesTriggersAndUnknownShootersLetTheBulletFlyOn) {
    world.Place(host, {0, kH, 3});
    world.Place(red, {0, kH, 6});
    world.Place(blue, {0, kH, 10});
    // The last argument makes this a trigger; as a solid wall between red and blue it would stop
    // the bullet.
    world.AddWall({0, kChest, 8}, {2, 2, 0.5f}, true);  // a pickup's trigger in the way
    // An owner of nullopt leaves the shot credited to the host's player; a value replaces the
    // shooter's id, here with ids that belong to no character.
    struct Case { const char* name; bool friendlyFire; std::optional<uint64_t> owner; int blueAfter; };
    const Case cases[] = {
        {"through its own shooter and a teammate, past a trigger, into the enemy", false, std::nullopt, 7},
        {"a teammate is spared with friendly fire on too", true, std::nullopt, 4},
        {"a bullet whose shooter is not known hurts nobody", false, uint64_t{0}, 4},
        {"nor one whose shooter has left", false, uint64_t{987654}, 4},
    };
    // Health is not reset between the cases, so blueAfter is a running value: 10 falls to 7 and
    // then 4, and stays there for the two shots without a known shooter.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CombatWorld::Match(world.host()).friendlyFire = k.friendlyFire;
        FireAndWait(0, {0, kChest, 1}, k.owner);
        EXPECT_EQ(HealthOf(host), 10);
        EXPECT_EQ(HealthOf(red), 10);
        EXPECT_EQ(HealthOf(blue), k.blueAfter);
    }
    Player* redOnHost = CombatWorld::CopyOn(world.host(), red);
    // Besides keeping its health, the teammate must not have a shooter recorded, which would show
    // a hit that merely did no damage.
    CombatWorld::On(world.host(), [&] { EXPECT_EQ(redOnHost->killedBy.Get(), nullptr) << "nobody hit the teammate"; });
}

TEST_F(BulletTest, AWallEndsABulletWhereItStandsAndHurtsNobodyBehindIt) {
    world.Place(host, {0, kH, 0});
    world.Place(blue, {0, kH, 6});
    // The wall is 1 thick around z = 4, so its near face is at 3.5 and its far face at 4.5, with
    // blue behind it.
    world.AddWall({0, kChest, 4}, {6, 4, 1});
    const Engine::SceneObject* bullet = FireAndWait(0, {0, kChest, 1});
    EXPECT_EQ(HealthOf(blue), 10);
    const float endedAt = bullet->transform().position().z;
    // The lower bound comes to 2.94: a bullet may stop a little short of the face or inside the
    // wall, but not beyond the far face.
    EXPECT_GT(endedAt, 3.5f - 0.12f - 22 * 0.02f) << "at the wall's face";
    EXPECT_LT(endedAt, 4.5f);

    // with nothing in the way the bullet returns after its flight time, with its effect
    world.Place(blue, {30, kH, 30});
    const uint64_t sparks = PoolOf(world.host(), "HitSparks")->spawnCount();
    const float start = world.host().time.time;
    // Fired south from z = -10, away from the wall, so nothing but the flight time can end it.
    world.Fire(hostOnHost, 0, {0, kChest, -10}, 180);
    world.StepUntil([&] { return !Flying(world.host(), "Bullet"); }, 120);
    EXPECT_NEAR(world.host().time.time - start, kBulletTuning[0].despawnDelay, 2 * CombatWorld::kDt);
    // One effect for the end of the flight; a hit on a character would have added a second.
    EXPECT_EQ(PoolOf(world.host(), "HitSparks")->spawnCount(), sparks + 1);
}

TEST_F(BulletTest, ABouncingBulletReflectsOffTwoWallsAndEndsAtTheThird) {
    world.Place(host, {20, kH, 0});
    world.Place(blue, {30, kH, 30});
    // The inner faces are at z = 3.5 and -3.5 and the bullet starts midway, so it meets the north
    // wall, the south wall and the north wall again.
    world.AddWall({0, kChest, 4}, {6, 4, 1});
    world.AddWall({0, kChest, -4}, {6, 4, 1});
    Engine::SceneObject* hostBullet = world.Fire(hostOnHost, 1, {0, kChest, 0}, 0);
    auto* bullet = hostBullet->GetComponent<Bullet>();
    // The list opens with the count before any contact, so that the first bounce is seen as a
    // change.
    std::vector<int> bouncesLeft{bullet->bounce};
    std::vector<float> headings;
    for (int f = 0; f < 60 && hostBullet->activeSelf(); ++f) {
        world.Step();
        // The bullet must still be active: returning to the pool restores its bounces, and that
        // jump from 0 to 2 would otherwise be recorded as another bounce.
        if (hostBullet->activeSelf() && bullet->bounce != bouncesLeft.back()) {
            bouncesLeft.push_back(bullet->bounce);
            headings.push_back(hostBullet->transform().forward().z);
        }
    }
    // Two bounces are used up, and the contact at 0 ends the flight instead of reflecting it.
    EXPECT_EQ(bouncesLeft, (std::vector<int>{2, 1, 0}));
    ASSERT_EQ(headings.size(), 2u);
    EXPECT_NEAR(headings[0], -1, 1e-3f) << "off the north wall, south";
    EXPECT_NEAR(headings[1], 1, 1e-3f) << "off the south wall, north again";
    EXPECT_FALSE(hostBullet->activeSelf());
    EXPECT_GT(hostBullet->transform().position().z, 2.5f) << "it ended at the north wall";
    EXPECT_EQ(bullet->bounce, 2) << "a returned bullet has its bounces again";
    EXPECT_TRUE(world.StepUntil([&] { return !Flying(world.client(0), "BulletBounce"); }, 10))
        << "the clients' copies bounce and end the same way";
}

TEST(BulletAreaTest, AnAreaBulletHurtsTheDirectHitThenTheNearestUpToItsLimit) {
    CombatWorld world(5);
    Player& shooter = CombatWorld::Own(world.host());
    std::map<std::string, Player*> by;
    by["S"] = &shooter;
    const char* names[] = {"T", "A", "B", "C", "D"};
    for (int i = 0; i < 5; ++i) by[names[i]] = &CombatWorld::Own(world.client(i));
    // S and T play for team 0, A to D for team 1
    CombatWorld::On(world.host(), [&] {
        // The teams are set on the server's copies, whatever the players were given on joining;
        // the steps that follow let the change spread.
        for (auto& [name, p] : by) CombatWorld::CopyOn(world.host(), *p)->teamIndex = name == "S" || name == "T" ? 0 : 1;
    });
    world.Step(5);
    // the shell touches A about at (0, kChest, 7.3); centres by distance: A, T, B, S, C, D
    const std::map<std::string, Engine::Vec3> at = {
        {"S", {0, kH, 5}},       {"A", {0, kH, 8}},       {"T", {-1.3f, kH, 8}},
        {"B", {1.6f, kH, 8.2f}}, {"C", {-2.6f, kH, 8.6f}}, {"D", {3.0f, kH, 9.5f}}};
    // Measured on the ground from (0, 7.3), the distances are about A 0.7, T 1.5, B 1.8, S 2.3, C
    // 2.9 and D 3.7.
    for (auto& [name, p] : by) world.Place(*p, at.at(name));
    // Names are added in the order in which the server lowers their health, so the list shows who
    // was hurt and in which order.
    std::vector<std::string> hurt;
    for (auto& [name, p] : by)
        CombatWorld::CopyOn(world.host(), *p)->health.OnValueChanged.Subscribe(
            [&hurt, n = name](const int32_t& before, const int32_t& now) {
                // Resetting health to 10 after a case also raises this event; the comparison keeps
                // such increases out of the list.
                if (now < before) hurt.push_back(n);
            });
    // Three characters are hurt at most, and skipped ones do not use up a place. With friendly
    // fire off, T and S are passed over and C comes third; with it on, T takes the second place
    // and C is spared.
    struct Case { const char* name; bool friendlyFire; std::vector<std::string> hurt; };
    const Case cases[] = {
        {"friendly fire off: the teammate and the shooter are skipped", false, {"A", "B", "C"}},
        {"friendly fire on: the teammate is hurt, never the shooter", true, {"A", "T", "B"}},
    };
    Player& shooterOnHost = *CombatWorld::CopyOn(world.host(), shooter);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        hurt.clear();
        CombatWorld::Match(world.host()).friendlyFire = k.friendlyFire;
        // The shell starts at z = 5.8, in front of the shooter at 5, and flies north into A.
        world.Fire(shooterOnHost, 5, {0, kChest, 5.8f}, 0);
        world.Step(30);
        EXPECT_EQ(hurt, k.hurt);
        for (auto& [name, p] : by) {
            const bool shouldHurt = std::find(k.hurt.begin(), k.hurt.end(), name) != k.hurt.end();
            // Everyone hurt loses the full damage of the type; distance decides who is chosen, not
            // how much they lose.
            EXPECT_EQ(CombatWorld::CopyOn(world.host(), *p)->health, shouldHurt ? 10 - kBulletTuning[5].damage : 10) << name;
        }
        CombatWorld::On(world.host(), [&] {
            // Full health is restored so that the next case can check the same absolute values.
            for (auto& [name, p] : by) CombatWorld::CopyOn(world.host(), *p)->health = 10;
        });
    }
}

TEST(BulletWallTest, NoneOfAThousandShotsAtEveryAnglePassesAWall) {
    CombatWorld world(1);
    Player& shooter = CombatWorld::Own(world.host());
    Player& other = CombatWorld::Own(world.client(0));
    // Both characters stand well south of the firing line and off to the sides, out of the way of
    // the shots.
    world.Place(shooter, {-40, kH, -20});
    world.Place(other, {40, kH, -20});
    constexpr float kFace = 3.0f;  // the wall's near face; it is the arenas' thinnest, 1 unit thick
    // At 80 degrees a bullet drifts about 17 units sideways before reaching the face, and shots
    // start between x = -20 and 19. A width of 400 therefore leaves no way round the ends.
    world.AddWall({0, kChest, kFace + 0.5f}, {400, 4, 1});
    Player& shooterOnHost = *CombatWorld::CopyOn(world.host(), shooter);
    const int types[] = {0, 4, 1};  // the standard and the fastest bullet, and a bouncing one
    int fired = 0, passed = 0;
    // Looks at the host's bullets and the client's copies alike. A type without a pool on a device
    // is passed over.
    const auto check = [&] {
        for (int d = 0; d < 2; ++d)
            for (int type : types)
                if (const Pool* pool = PoolOf(world.device(d), kBulletTuning[static_cast<size_t>(type)].name))
                    CombatWorld::On(world.device(d), [&] {
                        // The limit, z = 4, is the wall's far face. A bullet beyond it is counted
                        // again on each check, so this is a number of sightings; any value above
                        // zero is a failure.
                        for (const auto& b : pool->active) passed += b->transform().position().z > kFace + 1.0f;
                    });
    };
    for (int shot = 0; shot < 1000; ++shot) {
        // every angle from 80 degrees left of the wall's normal to 80 right
        const float yaw = -80.0f + 160.0f * static_cast<float>(shot) / 999.0f;
        // The type changes with every shot and the start moves through 40 positions, while the
        // angle grows by about 0.16 degrees, so types, places and angles mix.
        world.Fire(shooterOnHost, types[shot % 3], {static_cast<float>(shot % 40) - 20, kChest, 0}, yaw);
        ++fired;
        // Twenty shots share one step, which makes 50 steps of firing. Checking after each step
        // matters, because a returned bullet is no longer in the active list.
        if (shot % 20 == 19) {
            world.Step();
            check();
        }
    }
    // The last shots are still in flight when firing ends; these steps follow them, and the
    // bounces, a while longer.
    for (int f = 0; f < 90; ++f) {
        world.Step();
        check();
    }
    EXPECT_EQ(fired, 1000);
    EXPECT_EQ(passed, 0);
}

}  // namespace
