// Firing: fire intervals on the owner, the server's checks and its bullet, ammunition, the shot
// effects on every device, and what a late joiner sees.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "game/combat/Bullet.h"
#include "game/combat/ShotPosition.h"
#include "game/content/BulletTemplates.h"
#include "game/presentation/Pool.h"
#include "game/presentation/PoolManager.h"
#include "tests/game/combat/SoldierWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::SoldierWorld;

namespace {

// The pool table is reached through a static call that takes no device, so the lookup has to run
// inside On for the device meant. The result is null when that device has no pool of this name,
// which is why callers check it or poll until it appears.
Pool* PoolOf(Engine::Device& d, std::string_view templateName) {
    return SoldierWorld::On(d, [&]() -> Pool* {
        for (auto& [t, h] : PoolManager::Pools())
            if (t->name() == templateName) return h.Get();
        return nullptr;
    });
}

// Invokes the calls directly on a bare Player with hand-made payloads, so it pins the wire format
// without a session. The identifiers are literals: if one changed, FindCall would no longer return
// the call and the ASSERT would stop the test before the pointer is used.
TEST(PlayerShootingTest, TheCallsKeepTheirIdentifiersKindsAndPayloadWidths) {
    Engine::Device device(Engine::DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt});
    Engine::Device::Scope scope(device);
    Player& p = device.CreateObject("Bare").AddComponent<Player>();
    struct Case { const char* name; uint32_t id; Engine::CallKind kind; bool owner; size_t width; };
    const Case cases[] = {
        {"RotateTurretServerRpc", 963314027, Engine::CallKind::Server, true, 4},
        {"ShootServerRpc", 99220634, Engine::CallKind::Server, true, 4},
        {"OnShotClientRpc", 3322412180, Engine::CallKind::Client, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::RemoteCallBase* call = p.FindCall(c.id);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->kind(), c.kind);
        EXPECT_EQ(call->requiresOwnership(), c.owner);
        const Engine::Bytes exact(c.width, 0), longer(c.width + 1, 0);
        EXPECT_TRUE(call->Invoke(exact, {})) << "the payload in its fixed width";
        EXPECT_FALSE(call->Invoke(longer, {})) << "a byte too many is malformed";
        // A width of 0 must be skipped here: the subtraction is unsigned, so 0 - 1 would wrap to a
        // huge buffer size.
        if (c.width > 0) {
            EXPECT_FALSE(call->Invoke(Engine::Bytes(c.width - 1, 0), {})) << "a byte short is malformed";
        }
    }
    // the turret's angle is 32-bit little-endian; the muzzle's tenths are two 16-bit values
    ASSERT_TRUE(p.FindCall(963314027)->Invoke(Engine::Bytes{0xCF, 0x02, 0, 0}, {}));
    // Low byte first: 0xCF is 207 and 0x02 counts 256 each, so 207 + 512 = 719. The angle is
    // stored as sent, not reduced to below 360.
    EXPECT_EQ(p.turretRotation, 719);
    // Tenths are cut towards zero, not rounded: 12.37 gives 123, and -4.06 gives -40, which is
    // 0xFFD8 in 16 bits and goes out as D8 FF.
    EXPECT_EQ(Engine::WireEncode(EncodeTenths(12.37f), EncodeTenths(-4.06f)), (Engine::Bytes{123, 0, 0xD8, 0xFF}));
}

// Holds the aim stick of `who` for `seconds` as the joystick drives it (a drag that starts with
// ShootBegin, then turret and shot every frame) and returns the game times of the server's
// accepted shots, measured from the start of the drag.
std::vector<float> Drag(SoldierWorld& world, Player& who, float seconds) {
    Player* onHost = SoldierWorld::CopyOn(world.host(), who);
    const float start = who.device().time.time;
    // The tally runs on through the whole test, so each drag counts from the value it finds here.
    const int before = onHost->tally().shots;
    SoldierWorld::On(who.device(), [&] { who.ShootBegin(); });
    std::vector<float> shots;
    int counted = before;
    // Adding 0.5 before the cast rounds to the nearest frame, so a quotient a hair below a whole
    // number does not lose one. Input stops once the drag's time is up; the 15 extra frames only
    // step the world.
    const int frames = static_cast<int>(seconds / SoldierWorld::kDt + 0.5f) + 15;  // and let the last calls land
    for (int f = 0; f < frames; ++f) {
        if (who.device().time.time - start < seconds)
            SoldierWorld::On(who.device(), [&] {
                who.RotateTurret({0, 1});
                who.Shoot({0, 1});
            });
        world.Step();
        // One entry is added per step in which the tally moved, so the size of the result equals
        // the number of shots as long as no two are accepted within the same step.
        if (onHost->tally().shots != counted) {
            counted = onHost->tally().shots;
            // Acceptance is seen on the host some frames after the shot, so the time is worked
            // back from the owner's timer instead. A shot at 0.25 s with a rate of 0.75 s leaves
            // nextFire at 1.0 s, and 1.0 - 0.75 gives 0.25 again.
            shots.push_back(who.nextFire - who.fireRate - start);  // when the owner fired it
        }
    }
    return shots;
}

TEST(PlayerShootingTest, AFirstShotWaitsAQuarterSecondThenTheWeaponsIntervalHolds) {
    SoldierWorld world(1);
    Player& client = SoldierWorld::Own(world.client(0));
    EXPECT_TRUE(Drag(world, client, 0.2f).empty()) << "a drag of 0.2 s fires nothing";
    world.Step(30);
    const std::vector<float> standard = Drag(world, client, 1.2f);
    ASSERT_EQ(standard.size(), 2u) << "two shots in 1.2 s with the standard rifle";
    // Input is given once per frame, so a shot can come up to one frame after it is due; the extra
    // 1e-3 absorbs float error.
    EXPECT_NEAR(standard[0], 0.25f, SoldierWorld::kDt + 1e-3f);
    EXPECT_NEAR(standard[1], 1.0f, SoldierWorld::kDt + 1e-3f);
    EXPECT_FLOAT_EQ(client.fireRate, 0.75f);

    Player* onHost = SoldierWorld::CopyOn(world.host(), client);
    SoldierWorld::On(world.host(), [&] {
        onHost->currentBullet = 3;
        onHost->ammo = 50;
    });
    // The owner times its own shots, so its copy must hold the new bullet type before the next
    // drag begins.
    ASSERT_TRUE(world.StepUntil([&] { return client.currentBullet == 3; }));
    world.Step(30);
    const std::vector<float> sgs = Drag(world, client, 1.2f);
    ASSERT_EQ(sgs.size(), 4u) << "the SGS fires every 0.25 s";
    for (size_t i = 1; i < sgs.size(); ++i) EXPECT_NEAR(sgs[i] - sgs[i - 1], 0.25f, SoldierWorld::kDt + 1e-3f);
    EXPECT_FLOAT_EQ(client.fireRate, 0.25f);
    // The refusal count covers all three drags, including the change of weapon. The four SGS shots
    // took one round each: 50 - 4 = 46.
    EXPECT_EQ(onHost->tally().refusedShots, 0) << "an honest client is never refused";
    EXPECT_EQ(onHost->ammo, 46);
}

// Calls the RPC by hand instead of Shoot, so that the test chooses the muzzle the client reports.
// The host's pool then shows where the server really placed the bullet.
TEST(PlayerShootingTest, TheServerSpawnsTheBulletOwnedByTheShooterBetweenBothMuzzles) {
    SoldierWorld world(1);
    Engine::Device& c = world.client(0);
    Player& client = SoldierWorld::Own(c);
    Player* onHost = SoldierWorld::CopyOn(world.host(), client);
    world.Step(10);  // standing still, both devices agree on the muzzle
    Pool* hostBullets = PoolOf(world.host(), "Bullet");
    ASSERT_NE(hostBullets, nullptr);
    const Engine::Vec3 muzzle = SoldierWorld::On(world.host(), [&] { return onHost->shotPos->position(); });

    // Only whether expectedOffsetX is zero matters below. For the near case the exact position is
    // computed again from the value that survives the wire.
    struct Case { const char* name; float reportedOffsetX; float expectedOffsetX; };
    const Case cases[] = {
        {"60 % of the way towards the owner's muzzle", 1.0f, 0.6f},
        {"a muzzle far from the server's is not believed", 6.0f, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const uint64_t spawnedBefore = hostBullets->spawnCount();
        const float reportedX = muzzle.x + k.reportedOffsetX;
        SoldierWorld::On(c, [&] { client.ShootServerRpc(EncodeTenths(reportedX), EncodeTenths(muzzle.z)); });
        ASSERT_TRUE(world.StepUntil([&] { return hostBullets->spawnCount() == spawnedBefore + 1; }, 30));
        SoldierWorld::On(world.host(), [&] {
            // The newest instance is the last in the active list. It is read as soon as the spawn
            // is seen, while the bullet is still in flight and not yet back in the pool.
            Engine::SceneObject& bullet = *hostBullets->active.back().Get();
            // The report loses its hundredths on the wire, and the expectation must lose them too.
            // With a muzzle at x = 2.37, a report of 3.37 arrives as 3.3, so the bullet starts at
            // 2.37 + 0.93 * 0.6 = 2.928; the unrounded 2.97 would miss the 1e-3 tolerance.
            const float q = DecodeTenths(EncodeTenths(reportedX));
            const float expectedX = k.expectedOffsetX == 0 ? muzzle.x : muzzle.x + (q - muzzle.x) * 0.6f;
            // the turret faces +z, so the flight keeps x and y where the bullet started
            EXPECT_NEAR(bullet.transform().position().x, expectedX, 1e-3f);
            EXPECT_NEAR(bullet.transform().position().y, muzzle.y, 1e-3f);
            auto* net = bullet.GetComponent<Engine::NetworkObject>();
            EXPECT_EQ(net->OwnerClientId(), client.OwnerClientId()) << "the shooter's client owns its bullet";
            EXPECT_EQ(bullet.GetComponent<Bullet>()->owner, onHost->NetworkObjectId());
        });
        // Spaces the two calls, because the server refuses a shot that follows the last one too
        // soon.
        world.Step(30);
    }
    // A muzzle reported too far away does not cost the shot: both calls count as fired, and only
    // the second one leaves a warning.
    EXPECT_EQ(onHost->tally().shots, 2);
    EXPECT_EQ(world.log(0).Count(Engine::LogLevel::Warning,
                                 "Client 1, Player1: muzzle reported far from the character; the server's own is used"), 1u);

    // the client drew its copies from its own pool, which takes them back after their flight
    Pool* clientBullets = PoolOf(c, "Bullet");
    ASSERT_NE(clientBullets, nullptr);
    EXPECT_EQ(clientBullets->spawnCount(), 2u);
    world.Step(40);
    EXPECT_TRUE(clientBullets->active.empty());
    EXPECT_TRUE(hostBullets->active.empty());
    EXPECT_EQ(hostBullets->totalCount(), 24) << "no instance beyond the 24 the match scene preloads";
}

// Starts with a single round, so that one shot takes the ammunition to zero and the switch back to
// bullet 0 can be seen on the host and on the client.
TEST(PlayerShootingTest, TheLastSpecialShotFallsBackToTheStandardBulletOnEveryDevice) {
    SoldierWorld world(1);
    Engine::Device& c = world.client(0);
    Player& client = SoldierWorld::Own(c);
    Player* onHost = SoldierWorld::CopyOn(world.host(), client);
    SoldierWorld::On(world.host(), [&] {
        onHost->currentBullet = 1;
        onHost->ammo = 1;
    });
    ASSERT_TRUE(world.StepUntil([&] { return client.currentBullet == 1 && client.ammo == 1; }));
    Pool* bouncing = PoolOf(world.host(), "BulletBounce");
    SoldierWorld::On(c, [&] { client.Shoot(); });
    // Waits on the client's copy, the last to learn of the change; by then the host's own values,
    // checked next, are already set.
    ASSERT_TRUE(world.StepUntil([&] { return client.currentBullet == 0; }));
    EXPECT_EQ(bouncing->spawnCount(), 1u) << "the special bullet was fired";
    EXPECT_EQ(onHost->ammo, 0);
    EXPECT_EQ(onHost->currentBullet, 0);
    for (Player* p : {onHost, &client})
        SoldierWorld::On(p->device(), [&] { EXPECT_FALSE(p->specialWeapon->activeSelf()); });

    // the standard bullet uses no ammunition
    world.Step(30);
    SoldierWorld::On(c, [&] { client.Shoot(); });
    ASSERT_TRUE(world.StepUntil([&] { return onHost->tally().shots == 2; }));
    EXPECT_EQ(onHost->ammo, 0);
    // A count of one also shows that the first shot did not draw from the standard pool.
    EXPECT_EQ(PoolOf(world.host(), "Bullet")->spawnCount(), 1u);
}

TEST(PlayerShootingTest, TheServerRefusesShotsTooFastFromTheDeadOrAfterTheMatch) {
    SoldierWorld world(1);
    Engine::Device& c = world.client(0);
    Player& client = SoldierWorld::Own(c);
    Player* onHost = SoldierWorld::CopyOn(world.host(), client);
    Pool* hostBullets = PoolOf(world.host(), "Bullet");
    world.log(0).Clear();

    // a client that asks every frame for 3 s, bypassing its own fire timer
    world.Hold(c, 3.0f, [&] { client.ShootServerRpc(EncodeTenths(0), EncodeTenths(0)); });
    world.Step(10);
    // Shots 0.75 s apart over 3 s fall at 0, 0.75, 1.5 and 2.25 s, with a fifth possible right at
    // the end, hence four or five.
    const int fast = onHost->tally().shots;
    EXPECT_GE(fast, 4);
    EXPECT_LE(fast, 5) << "no more than the 0.75 s interval allows";
    EXPECT_EQ(hostBullets->spawnCount(), static_cast<uint64_t>(fast));
    // Each refused call is counted even when its warning is held back, so this number is far above
    // the few log lines checked next.
    EXPECT_GT(onHost->tally().refusedShots, 70);
    const auto refusals = [&] {
        size_t n = 0;
        for (const std::string& t : world.log(0).Texts(Engine::LogLevel::Warning))
            n += t.starts_with("Client 1, Player1: shot refused: ");
        return n;
    };
    EXPECT_GE(refusals(), 2u);
    EXPECT_LE(refusals(), 4u) << "refusals are logged at most once a second per client";

    struct Case { const char* name; std::function<void()> set, reset; const char* why; };
    const Case cases[] = {
        {"dead", [&] { onHost->gameObject().SetActive(false); }, [&] { onHost->gameObject().SetActive(true); },
         "the shooter is dead"},
        {"match over", [&] { GameManager::GetInstance()->score.Set(0, 50); },
         [&] { GameManager::GetInstance()->score.Set(0, 0); }, "the match is over"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Time has to pass before each case. Otherwise the shot could be refused for its speed
        // rather than for the reason under test, or its warning could be swallowed by the limit of
        // one a second.
        world.Step(60);
        world.log(0).Clear();
        SoldierWorld::On(world.host(), k.set);
        const int shots = onHost->tally().shots;
        SoldierWorld::On(c, [&] { client.ShootServerRpc(EncodeTenths(0), EncodeTenths(0)); });
        world.Step(10);
        EXPECT_EQ(onHost->tally().shots, shots);
        EXPECT_TRUE(world.log(0).Contains(Engine::LogLevel::Warning, std::string("Client 1, Player1: shot refused: ") + k.why));
        // Undone before the next case, so that each refusal has only one possible cause.
        SoldierWorld::On(world.host(), k.reset);
    }

    // a call for somebody else's character never leaves the client
    Player* hostOnClient = SoldierWorld::CopyOn(c, SoldierWorld::Own(world.host()));
    const uint64_t spawned = hostBullets->spawnCount();
    world.log(1).Clear();
    SoldierWorld::On(c, [&] { hostOnClient->ShootServerRpc(0, 0); });
    world.Step(10);
    // The error appears in the client's own log, log(1), while the refusals above were read from
    // the host's, log(0). The unchanged spawn count confirms that no bullet came of the call.
    EXPECT_TRUE(world.log(1).Contains(Engine::LogLevel::Error, "Only the owner can invoke a ServerRpc that requires ownership!"));
    EXPECT_EQ(hostBullets->spawnCount(), spawned);
}

// A flash every device draws from its own pool where it sees the shot.
const Engine::Template& TestFlash() {
    // Static, so the address that shotFX keeps on both devices stays valid after this function
    // returns.
    static const Engine::Template t("TestMuzzleFlash", [](Engine::SceneObject&) {});
    return t;
}

TEST(PlayerShootingTest, EveryDeviceShowsTheShotAtTheShootersMuzzle) {
    SoldierWorld world(1);
    Engine::Device& c = world.client(0);
    Player& client = SoldierWorld::Own(c);
    Player* onHost = SoldierWorld::CopyOn(world.host(), client);
    for (Player* p : {onHost, &client}) {
        SoldierWorld::On(p->device(), [&] {
            p->shotFX = &TestFlash();
            PoolManager::CreatePool(TestFlash(), 1, false, 0);
        });
    }
    world.Step(10);
    SoldierWorld::On(c, [&] { client.Shoot(); });
    // PoolOf may return null, so both pointers are tested before their counts. Waiting for exactly
    // one on each side also covers the shooter's own device.
    ASSERT_TRUE(world.StepUntil([&] {
        const Pool* a = PoolOf(world.host(), "TestMuzzleFlash");
        const Pool* b = PoolOf(c, "TestMuzzleFlash");
        return a && b && a->spawnCount() == 1 && b->spawnCount() == 1;
    }));
    for (Player* p : {onHost, &client})
        SoldierWorld::On(p->device(), [&] {
            const Pool* pool = PoolOf(p->device(), "TestMuzzleFlash");
            // Each flash is measured against the muzzle of that device's own copy of the shooter,
            // not against one shared position.
            EXPECT_LT(glm::length(pool->active.back()->transform().position() - p->shotPos->position()), 0.5f);
        });
}

TEST(PlayerShootingTest, ALateJoinerSeesTheHeldWeaponAndTheTurretAtOnce) {
    SoldierWorld world(1, false);
    Player& host = SoldierWorld::OwnInWorldAxes(world.host());
    world.Hold(world.host(), 0.2f, [&] { host.RotateTurret(SoldierWorld::Stick(123.4f)); });
    SoldierWorld::On(world.host(), [&] {
        host.currentBullet = 4;
        host.ammo = 5;
    });
    // The weapon and the angle are set and stepped before the client joins, so it cannot learn
    // them from a later change and must get them with the character itself.
    world.Step(3);
    world.Join(0);
    Player* copy = SoldierWorld::CopyOn(world.client(0), host);
    ASSERT_NE(copy, nullptr);
    // No waiting between the join and these checks: the copy has to look right as soon as Join
    // returns. The angle travels in whole degrees, so a stick at 123.4 shows as 123.
    SoldierWorld::On(world.client(0), [&] {
        EXPECT_TRUE(copy->machineGun_ak47->activeSelf());
        EXPECT_EQ(copy->turretRotation, 123);
        EXPECT_NEAR(SoldierWorld::Yaw(*copy->turret), 123, 0.01f);
    });
}

}  // namespace
