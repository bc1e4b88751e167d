// The bots' decision loop on the host: detection, destinations on the ground plane, the line
// test and the shot, giving up unreachable destinations, and the flags' way in capture the flag.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Layers.h"
#include "game/combat/Autopilot.h"
#include "game/combat/BotRules.h"
#include "game/combat/TeamFlagBoard.h"
#include "game/content/SoldierTemplate.h"
#include "tests/game/combat/BotWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::BotWorld;
using Engine::Vec3;

namespace {

// A corner of the floor with nothing on it in every arena.
constexpr Vec3 kOpenGround{-22, 0, 20};

float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

float YawOf(const Engine::Transform& t) {
    const float yaw = Engine::EulerFromQuat(t.rotation()).y;
    return yaw < 0 ? yaw + 360 : yaw;
}

// One bot (team 1) against the host's own player (team 0), both standing where a test wants.
struct Duel {
    BotWorld world{1};
    PlayerBot* bot = nullptr;
    Player* host = nullptr;

    Duel() {
        EXPECT_TRUE(world.HostWithBots(1));
        world.Step(2);  // past the bot's first frame
        bot = BotWorld::Bots(world.host()).at(0);
        host = BotWorld::LocalCharacter(world.host());
    }
    template <class Fn>
    auto OnHost(Fn&& fn) { return BotWorld::On(world.host(), fn); }
    // A server-owned soldier of `team` standing at `at`.
    Player& Extra(int team, Vec3 at) {
        return *OnHost([&] {
            Engine::SceneObject& obj = world.host().Instantiate(SoldierTemplate(), at, Engine::QuatIdentity());
            obj.GetComponent<Engine::NetworkObject>()->Spawn(true);
            Player* p = obj.GetComponent<Player>();
            p->myName = Engine::FixedText32("Extra");
            p->teamIndex = team;
            world.host().FindService<Engine::PhysicsWorld>()->SyncTransforms();
            return p;
        });
    }
    // A solid box of the given size centred at `at`.
    void Wall(Vec3 at, Vec3 size) {
        OnHost([&] {
            Engine::SceneObject& wall = world.host().CreateObject("TestWall");
            wall.transform().SetPosition(at);
            wall.AddComponent<Engine::BoxCollider>().size = size;
            world.host().FindService<Engine::PhysicsWorld>()->SyncTransforms();
        });
    }
    // The bot has just reached where it stands.
    void Arrive() {
        OnHost([&] { bot->targetPoint = bot->transform().position(); });
    }
};

// A flag as the collectibles offer it to the board.
struct TestFlag : TeamFlagSite {
    int team = 0;
    Vec3 home{0}, position{0};
    uint64_t carrier = 0;
    int FlagTeam() const override { return team; }
    Vec3 FlagHome() const override { return home; }
    Vec3 FlagPosition() const override { return position; }
    uint64_t FlagCarrier() const override { return carrier; }
};

}  // namespace

TEST(BotDecisionTest, DetectionListsEnemiesOnThePlayerLayerWithinRangeOnceASecond) {
    Duel duel;
    BotWorld::Place(*duel.bot, kOpenGround);
    BotWorld::Place(*duel.host, kOpenGround + Vec3(4, 0, 0));
    duel.Extra(1, kOpenGround + Vec3(0, 0, 3));  // a teammate: never listed
    duel.OnHost([&] {
        // a collider on the layer with no character: skipped
        Engine::SceneObject& post = duel.world.host().CreateObject("Post");
        post.SetLayer(kPlayerLayer);
        post.transform().SetPosition(kOpenGround + Vec3(-3, 1, 0));
        post.AddComponent<Engine::BoxCollider>();
    });
    duel.world.StepSeconds(BotRules::detectInterval + 0.1f);
    duel.OnHost([&] {
        ASSERT_EQ(duel.bot->inRange.size(), 1u);
        EXPECT_EQ(duel.bot->inRange[0].Get(), &duel.host->gameObject());
    });
    BotWorld::Place(*duel.host, {22, 0, -22});
    duel.world.StepSeconds(BotRules::detectInterval + 0.1f);
    duel.OnHost([&] { EXPECT_TRUE(duel.bot->inRange.empty()) << "out of range after the next search"; });
}

TEST(BotDecisionTest, AWallBeforeTheFirstEnemyStillMakesTheBotTurnToItAndFire) {
    Duel duel;
    BotWorld::Place(*duel.bot, kOpenGround);
    BotWorld::Place(*duel.host, kOpenGround + Vec3(0, 0, 6));  // behind the wall, due north
    duel.Wall(kOpenGround + Vec3(0, 1, 3), {4, 2, 0.4f});
    Player& inSight = duel.Extra(0, kOpenGround + Vec3(5, 0, 0));  // in plain sight, due east
    const int shotsBefore = duel.bot->tally().shots;
    duel.OnHost([&] {
        duel.bot->inRange = {&duel.host->gameObject(), &inSight.gameObject()};
        duel.bot->transform().SetRotation(Engine::QuatFromYaw(90));
        duel.bot->Decide();
        EXPECT_NEAR(YawOf(duel.bot->transform()), 0, 0.5f) << "it faces the first entry, wall or not";
        EXPECT_FALSE(duel.bot->agent->updateRotation) << "the walk does not turn it away while it aims";
        EXPECT_GT(duel.bot->nextFire, duel.world.host().time.time) << "it pulled the trigger";
    });
    ASSERT_TRUE(duel.world.StepUntil([&] { return duel.bot->tally().shots > shotsBefore; }, 10))
        << "the host accepts the shot of its own bot";
    EXPECT_EQ(duel.bot->tally().refusedShots, 0);
}

TEST(BotDecisionTest, WithNobodyInRangeAnArrivedBotRoamsTheGroundWithinThreeTimesItsRange) {
    Duel duel;
    BotWorld::Place(*duel.bot, {0, 0, -24});
    BotWorld::Place(*duel.host, {22, 0, 22});
    const Vec3 here = duel.OnHost([&] { return duel.bot->transform().position(); });
    const float reach = BotRules::roamSpread * duel.bot->range + BotRules::meshSearchDistance;
    float sumZ = 0, sumZ2 = 0;
    constexpr int kPicks = 60;
    for (int i = 0; i < kPicks; ++i) {
        const Vec3 picked = duel.OnHost([&] {
            duel.bot->inRange.clear();
            duel.bot->transform().SetPosition(here);
            duel.Arrive();
            duel.bot->Decide();
            return duel.bot->targetPoint;
        });
        EXPECT_LE(Flat(picked, here), reach);
        EXPECT_NEAR(picked.y, here.y, 0.3f) << "a destination lies on the floor, not in the air";
        EXPECT_EQ(duel.OnHost([&] { return duel.bot->agent->destination(); }), picked);
        sumZ += picked.z - here.z;
        sumZ2 += (picked.z - here.z) * (picked.z - here.z);
    }
    const float spreadZ = std::sqrt(sumZ2 / kPicks - (sumZ / kPicks) * (sumZ / kPicks));
    EXPECT_GT(spreadZ, 2.0f) << "destinations spread forwards and back, not along one line";
}

TEST(BotDecisionTest, WithAnEnemyInRangeAnArrivedBotWalksWithinTwiceItsRangeOfIt) {
    Duel duel;
    BotWorld::Place(*duel.bot, kOpenGround);
    BotWorld::Place(*duel.host, kOpenGround + Vec3(3, 0, -3));
    const Vec3 enemy = duel.OnHost([&] { return duel.host->transform().position(); });
    for (int i = 0; i < 20; ++i) {
        const Vec3 picked = duel.OnHost([&] {
            duel.bot->inRange = {&duel.host->gameObject()};
            duel.Arrive();
            duel.bot->Decide();
            return duel.bot->targetPoint;
        });
        EXPECT_LE(Flat(picked, enemy), BotRules::chaseSpread * duel.bot->range + BotRules::meshSearchDistance);
    }
}

TEST(BotDecisionTest, WhenNoMeshPointIsNearTheBotKeepsItsDestinationInsteadOfTheOrigin) {
    Duel duel;
    duel.OnHost([&] {
        const Vec3 before = duel.bot->RandomPoint({10, 0, 10}, 4);
        const auto destination = duel.bot->agent->destination();
        EXPECT_EQ(duel.bot->RandomPoint({400, 0, 400}, 5), before);
        EXPECT_EQ(duel.bot->targetPoint, before);
        EXPECT_EQ(duel.bot->agent->destination(), destination);
    });
}

TEST(BotDecisionTest, ABotThatGetsNoNearerToItsDestinationPicksAnother) {
    struct Case { const char* name; Vec3 destination; bool held; float givesUpAfter; };
    const Case cases[] = {
        {"no way leads there: the agent has no path to walk", {0, 0, 40}, false, BotRules::givenUpTime},
        {"held in place with the way ahead", {-22, 0, -20}, true, BotRules::stuckTime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Duel duel;
        BotWorld::Place(*duel.bot, {0, 0, 24});
        BotWorld::Place(*duel.host, {22, 0, -22});
        duel.OnHost([&] {
            duel.bot->targetPoint = c.destination;
            duel.bot->agent->SetDestination(c.destination);
            duel.bot->agent->isStopped = c.held;
        });
        duel.world.StepSeconds(c.givesUpAfter - 0.2f);
        EXPECT_EQ(duel.bot->stuckRepicks(), 0);
        duel.world.StepSeconds(0.4f);
        EXPECT_EQ(duel.bot->stuckRepicks(), 1);
        duel.OnHost([&] {
            EXPECT_NE(duel.bot->targetPoint, c.destination);
            EXPECT_LE(Flat(duel.bot->targetPoint, duel.bot->transform().position()),
                      BotRules::roamSpread * duel.bot->range + BotRules::meshSearchDistance);
            EXPECT_EQ(duel.bot->agent->destination(), duel.bot->targetPoint) << "the agent heads for the new one";
        });
    }
}

TEST(BotDecisionTest, InCaptureTheFlagEveryOtherRoamLeadsToTheEnemyFlagOrHomeWithIt) {
    Duel duel;
    TestFlag own, enemy;
    own.team = 1;
    own.home = own.position = {20, 0, 20};
    enemy.team = 0;
    enemy.home = {-20, 0, -20};
    enemy.position = {-6, 0, -20};  // dropped away from home: the bot goes where it lies
    BotWorld::Place(*duel.bot, {12, 0, -2});
    BotWorld::Place(*duel.host, {-22, 0, 22});
    duel.OnHost([&] {
        GameManager::GetInstance()->gameMode = GameMode::CTF;
        TeamFlagBoard::Current().Add(own);
        TeamFlagBoard::Current().Add(enemy);
    });
    auto roam = [&] {
        return duel.OnHost([&] {
            duel.bot->inRange.clear();
            duel.Arrive();
            duel.bot->Decide();
            return duel.bot->targetPoint;
        });
    };
    const float near = BotRules::objectiveSpread + BotRules::meshSearchDistance;
    int toFlag = 0;
    for (int i = 0; i < 6; ++i)
        if (Flat(roam(), enemy.position) <= near) ++toFlag;
    EXPECT_EQ(toFlag, 3) << "every other destination";
    enemy.carrier = duel.OnHost([&] { return duel.bot->NetworkObjectId(); });
    const Vec3 first = roam(), second = roam();
    EXPECT_TRUE(Flat(first, own.home) <= near || Flat(second, own.home) <= near) << "the carrier heads home";
    duel.OnHost([&] {
        TeamFlagBoard::Current().Remove(own);
        TeamFlagBoard::Current().Remove(enemy);
    });
}

TEST(BotDecisionTest, TheAutopilotWalksTheLocalPlayerAndFiresAtTheEnemyItSees) {
    Duel duel;
    BotWorld::On(duel.world.host(), [&] { Autopilot::Install(duel.world.host()); });
    duel.world.Step(2);
    BotWorld::Place(*duel.host, kOpenGround);
    BotWorld::Place(*duel.bot, kOpenGround + Vec3(5, 0, 0));
    duel.world.StepSeconds(3);
    EXPECT_GT(duel.host->tally().distanceWalked, 5.0f);
    EXPECT_GT(duel.host->tally().shots, 0) << "it aimed its turret at the bot and fired";
    EXPECT_EQ(duel.host->tally().refusedShots, 0);
}
