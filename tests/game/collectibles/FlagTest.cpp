// Team flags on a host and its clients: taken by the enemy and carried above it on every device,
// dropped in its own colour and home after the delay, sent home by a team member, captured, and
// shown as they are to a device that joins late.
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "game/collectibles/CollectibleTeam.h"
#include "game/core/GameManager.h"
#include "tests/game/collectibles/CollectibleWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::CollectibleWorld;

namespace {

constexpr int kRed = 0, kBlue = 1;

struct FlagFixture : ::testing::Test {
    CollectibleWorld world{1};
    Player& red = world.AddSoldier("Rosa", kRed, CollectibleWorld::kAway);
    Player& blue = world.AddSoldier("Bert", kBlue, CollectibleWorld::kAway);
    CollectibleTeam& redFlag = *CollectibleWorld::Placed<CollectibleTeam>(world.host(), "RedFlag");
    ObjectSpawner& redHome = CollectibleWorld::Spawner(world.host(), "RedFlag");

    GameManager& Match(Engine::Device& d) { return *CollectibleWorld::On(d, [] { return GameManager::GetInstance(); }); }
    /// The red flag's state on the host and on the client, once both show the same.
    bool Both(CarryState state) {
        const auto h = CollectibleWorld::Flag(world.host(), kRed), c = CollectibleWorld::Flag(world.client(0), kRed);
        return h && c && h->state == state && c->state == state;
    }
    /// Blue takes the red flag at home.
    void BlueTakesRedFlag() {
        world.Touch(blue, world.Home("RedFlag"));
        ASSERT_TRUE(world.StepFor(1, [&] { return Both(CarryState::Carried); }));
    }
    /// What the death or departure of a carrier does: what it carries falls where it stands, and
    /// the carrier is out of the way at once.
    void FallAt(Player& carrier, Engine::Vec3 where) {
        CollectibleWorld::On(world.host(), [&] {
            carrier.transform().SetPosition(where);
            Match(world.host()).DropCarriedCollectibles(carrier.gameObject());
            carrier.transform().SetPosition(CollectibleWorld::kAway);
        });
    }
    Engine::Material* ClothOn(Engine::Device& d) {
        const CollectibleTeam* flag = CollectibleWorld::Placed<CollectibleTeam>(d, "RedFlag");
        return CollectibleWorld::On(d, [&] { return flag->targetRenderer->material.get(); });
    }
};

TEST_F(FlagFixture, TheEnemyCarriesTheFlagAboveItselfOnEveryDeviceAndOnlyTheEnemyTakesIt) {
    world.Touch(red, world.Home("RedFlag"));
    world.StepFor(0.5f);
    EXPECT_TRUE(Both(CarryState::Home)) << "its own team leaves a flag at home alone";
    EXPECT_EQ(Match(world.host()).collects.Count(), 0);

    BlueTakesRedFlag();
    Player* blueCopy = CollectibleWorld::CopyOn(world.client(0), blue);
    ASSERT_NE(blueCopy, nullptr);
    ASSERT_TRUE(world.StepFor(1, [&] {
        return CollectibleWorld::CopyOn(world.client(0), redFlag)->carrierId == blue.NetworkObjectId();
    }));
    for (Player* carrier : {&blue, blueCopy}) {
        Engine::Device& d = carrier->device();
        SCOPED_TRACE(d.name());
        const CollectibleTeam* flag = CollectibleWorld::Placed<CollectibleTeam>(d, "RedFlag");
        CollectibleWorld::On(d, [&] {
            EXPECT_EQ(flag->transform().parent(), &carrier->transform());
            EXPECT_EQ(flag->transform().localPosition(), Engine::Vec3(0, ObjectSpawner::kCarryHeight, 0));
            EXPECT_GT(ObjectSpawner::kCarryHeight, 2.45f) << "over the soldier and its name and bars";
            EXPECT_EQ(flag->targetRenderer->material.get(), Match(d).teams[kRed].material.get())
                << "its own colour while carried, the same on every device";
            ASSERT_TRUE(flag->baseDisc);
            EXPECT_FALSE(flag->baseDisc->activeSelf()) << "carried without its foot";
            EXPECT_EQ(flag->carrierId.Value(), blue.NetworkObjectId());
            const auto status = TeamFlag(kRed);
            ASSERT_TRUE(status);
            EXPECT_EQ(status->carrier, carrier);
            // what bots steer by
            const TeamFlagBoard& board = TeamFlagBoard::Current();
            ASSERT_EQ(board.flags().size(), 2u);
            EXPECT_EQ(board.CarriedBy(blue.NetworkObjectId()), board.FlagOf(kRed));
            EXPECT_EQ(board.EnemyFlagOf(kBlue)->FlagHome(), world.Home("RedFlag"));
            EXPECT_EQ(board.FlagOf(kBlue)->FlagPosition(), world.Home("BlueFlag"));
        });
    }
    EXPECT_EQ(Match(world.host()).collects[0],
              (CollectibleState{redFlag.NetworkObjectId(), blue.NetworkObjectId(), world.Home("RedFlag")}));

    // a second enemy running into the carried flag changes nothing
    Player& another = world.AddSoldier("Cleo", kBlue, CollectibleWorld::kAway);
    world.Put(blue, {5, 0, 5});
    world.Touch(another, {5.4f, 0, 5});
    world.StepFor(0.5f);
    EXPECT_EQ(CollectibleWorld::On(world.host(), [&] { return redFlag.transform().parent(); }), &blue.transform());
    EXPECT_EQ(Match(world.host()).collects[0].targetId, blue.NetworkObjectId());
}

TEST_F(FlagFixture, ADroppedFlagLiesInItsOwnColourAndGoesHomeAfterTheDelayUnlessTaken) {
    BlueTakesRedFlag();
    EXPECT_EQ(ClothOn(world.host()), Match(world.host()).teams[kRed].material.get())
        << "the server shows the flag's own colour, as every other device does";
    const Engine::Vec3 fell{6, 0, -4};
    FallAt(blue, fell);
    ASSERT_TRUE(world.StepFor(1, [&] { return Both(CarryState::Dropped); }));
    for (Engine::Device* d : {&world.host(), &world.client(0)}) {
        SCOPED_TRACE(d->name());
        EXPECT_EQ(CollectibleWorld::Flag(*d, kRed)->position, fell);
        EXPECT_EQ(ClothOn(*d), Match(*d).teams[kRed].material.get()) << "its own colour still";
        const CollectibleTeam* flag = CollectibleWorld::Placed<CollectibleTeam>(*d, "RedFlag");
        EXPECT_TRUE(CollectibleWorld::On(*d, [&] { return flag->baseDisc->activeSelf(); })) << "on its foot again";
    }

    // taken again before the delay is over: the return is off
    world.StepFor(static_cast<float>(redHome.respawnTime) - 2);
    EXPECT_TRUE(Both(CarryState::Dropped));
    world.Touch(blue, fell);
    ASSERT_TRUE(world.StepFor(1, [&] { return Both(CarryState::Carried); }));
    world.StepFor(4);
    EXPECT_TRUE(Both(CarryState::Carried));

    // dropped and left alone: home after the delay on every device
    FallAt(blue, fell);
    world.StepFor(static_cast<float>(redHome.respawnTime) - 0.5f);
    EXPECT_TRUE(Both(CarryState::Dropped));
    ASSERT_TRUE(world.StepFor(1, [&] { return Both(CarryState::Home); }));
    EXPECT_EQ(CollectibleWorld::Flag(world.client(0), kRed)->position, world.Home("RedFlag"));
}

TEST_F(FlagFixture, ACarrierKilledByAShotDropsTheFlagWhereItFellAndCannotTakeItBack) {
    BlueTakesRedFlag();
    const Engine::Vec3 fell{8, 0, 6};
    world.Put(blue, fell);
    world.Step();
    CollectibleWorld::On(world.host(), [&] { blue.TakeDamageServerRpc(100, red.NetworkObjectId()); });
    ASSERT_TRUE(world.StepFor(1, [&] { return Both(CarryState::Dropped); }));
    world.StepFor(1);
    EXPECT_TRUE(Both(CarryState::Dropped)) << "the fallen carrier does not take it again";
    for (Engine::Device* d : {&world.host(), &world.client(0)}) {
        SCOPED_TRACE(d->name());
        EXPECT_EQ(CollectibleWorld::Flag(*d, kRed)->position, fell);
        EXPECT_EQ(ClothOn(*d), Match(*d).teams[kRed].material.get());
    }
    EXPECT_EQ(Match(world.host()).score[kRed], 1) << "the kill counts as ever";
    ASSERT_TRUE(world.StepFor(static_cast<float>(redHome.respawnTime), [&] { return Both(CarryState::Home); }));
}

TEST_F(FlagFixture, ATeamMemberSendsItsDroppedFlagHomeAtOnce) {
    BlueTakesRedFlag();
    FallAt(blue, {-6, 0, -4});
    ASSERT_TRUE(world.StepFor(1, [&] { return Both(CarryState::Dropped); }));
    world.Touch(red, {-6, 0, -4});
    ASSERT_TRUE(world.StepFor(0.3f, [&] { return Both(CarryState::Home); }));
    EXPECT_EQ(CollectibleWorld::Flag(world.client(0), kRed)->position, world.Home("RedFlag"));
    EXPECT_EQ(ClothOn(world.host()), Match(world.host()).teams[kRed].material.get());
    EXPECT_EQ(redHome.tally().returns, 1u);
    EXPECT_EQ(redHome.tally().captures, 0u) << "a return from the ground is no capture";
}

TEST_F(FlagFixture, AnEntryExactlyAtTheSpawnPointIsAReturnAndAHairAwayADrop) {
    const Engine::Vec3 home = world.Home("RedFlag");
    struct Case { const char* name; Engine::Vec3 at; CarryState state; };
    const Case cases[] = {
        {"a hair away", home + Engine::Vec3(1e-4f, 0, 0), CarryState::Dropped},
        {"exactly home", home, CarryState::Home},
        {"well away", home + Engine::Vec3(3, 0, 3), CarryState::Dropped},
        {"within the engine's equality", home + Engine::Vec3(5e-6f, 0, 0), CarryState::Home},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollectibleWorld::On(world.host(), [&] { Match(world.host()).AddBufferedCollectible(redFlag.NetworkObjectId(), c.at, 0); });
        ASSERT_TRUE(world.StepFor(1, [&] { return Both(c.state); }));
    }
}

TEST_F(FlagFixture, CarryingTheEnemyFlagToTheOwnFlagAtHomeCapturesInCaptureTheFlagOnly) {
    // red takes the blue flag and runs home
    world.Touch(red, world.Home("BlueFlag"));
    ASSERT_TRUE(world.StepFor(1, [&] { return CollectibleWorld::Flag(world.host(), kBlue)->state == CarryState::Carried; }));
    // with its own flag away from home, a carrier scores nothing there
    BlueTakesRedFlag();
    world.Put(blue, {5, 0, 5});
    world.Touch(red, world.Home("RedFlag"));
    world.StepFor(0.5f);
    EXPECT_EQ(Match(world.host()).score[kRed], 0);
    EXPECT_EQ(CollectibleWorld::Flag(world.host(), kBlue)->state, CarryState::Carried);
    // red's own flag comes back from the blue carrier's fall, then the capture counts
    FallAt(blue, {5, 0, 5});
    world.Touch(red, {5.5f, 0, 5});
    ASSERT_TRUE(world.StepFor(1, [&] { return Both(CarryState::Home); }));

    CollectibleWorld::On(world.host(), [&] { Match(world.host()).gameMode = GameMode::TDM; });
    world.Touch(red, world.Home("RedFlag"));
    world.StepFor(0.5f);
    EXPECT_EQ(Match(world.host()).score[kRed], 0) << "team deathmatch has no captures";
    EXPECT_EQ(CollectibleWorld::Flag(world.host(), kBlue)->state, CarryState::Carried);

    CollectibleWorld::On(world.host(), [&] { Match(world.host()).gameMode = GameMode::CTF; });
    world.Touch(red, world.Home("RedFlag"));
    ASSERT_TRUE(world.StepFor(1, [&] {
        const auto h = CollectibleWorld::Flag(world.host(), kBlue), c = CollectibleWorld::Flag(world.client(0), kBlue);
        return h->state == CarryState::Home && c->state == CarryState::Home && Match(world.client(0)).score[kRed] == 10;
    }));
    EXPECT_EQ(Match(world.host()).score[kRed], 10);
    EXPECT_EQ(Match(world.host()).score[kBlue], 0);
    EXPECT_EQ(CollectibleWorld::Flag(world.client(0), kBlue)->position, world.Home("BlueFlag"));
    for (Engine::Device* d : {&world.host(), &world.client(0)}) {
        SCOPED_TRACE(d->name());
        EXPECT_EQ(CollectibleWorld::On(*d, [] { return ObjectSpawner::CapturesBy(kRed); }), 1u);
        EXPECT_EQ(CollectibleWorld::On(*d, [] { return ObjectSpawner::CapturesBy(kBlue); }), 0u);
    }
}

TEST_F(FlagFixture, TheDecidingCaptureEndsTheMatchOnEveryDevice) {
    CollectibleWorld::On(world.host(), [&] { Match(world.host()).maxScore = 10; });
    world.Touch(red, world.Home("BlueFlag"));
    ASSERT_TRUE(world.StepFor(1, [&] { return CollectibleWorld::Flag(world.host(), kBlue)->state == CarryState::Carried; }));
    world.Touch(red, world.Home("RedFlag"));
    ASSERT_TRUE(world.StepFor(1, [&] {
        return Match(world.host()).winner() == std::optional<int>(kRed) && Match(world.client(0)).winner() == std::optional<int>(kRed);
    }));
    EXPECT_EQ(Match(world.host()).score[kRed], 10);
    // nothing scores after the end
    world.Touch(red, world.Home("BlueFlag"));
    world.Touch(red, world.Home("RedFlag"));
    world.StepFor(0.5f);
    EXPECT_EQ(Match(world.host()).score[kRed], 10);
}

TEST_F(FlagFixture, AListedCarrierThisDeviceLacksLeavesTheFlagAtItsEntry) {
    const Engine::Vec3 listed{2, 0, 2};
    CollectibleWorld::On(world.host(), [&] { Match(world.host()).AddBufferedCollectible(redFlag.NetworkObjectId(), listed, 987654); });
    ASSERT_TRUE(world.StepFor(1, [&] { return Both(CarryState::Carried); }));
    for (Engine::Device* d : {&world.host(), &world.client(0)}) {
        SCOPED_TRACE(d->name());
        const auto flag = CollectibleWorld::Flag(*d, kRed);
        EXPECT_EQ(flag->position, listed);
        EXPECT_EQ(flag->carrier, nullptr);
        EXPECT_EQ(flag->carrierId, 987654u);
    }
}

TEST(FlagLateJoinTest, ADeviceJoiningLateSeesCarriedAndDroppedFlagsAsTheHostDoes) {
    CollectibleWorld world(2, "CTF_Harbor", 1);
    // soldiers the server makes after the flags: a late joiner receives each flag before its carrier
    Player& red = world.AddSoldier("Rosa", kRed, CollectibleWorld::kAway);
    Player& blue = world.AddSoldier("Bert", kBlue, CollectibleWorld::kAway);
    world.Touch(blue, world.Home("RedFlag"));
    world.Put(blue, {4, 0, -8});
    world.Touch(red, world.Home("BlueFlag"));
    CollectibleWorld::On(world.host(), [&] {
        red.transform().SetPosition({-3, 0, 7});
        GameManager::GetInstance()->DropCarriedCollectibles(red.gameObject());
        red.transform().SetPosition(CollectibleWorld::kAway);
    });
    world.StepFor(0.5f);

    world.Join(1);
    Engine::Device& late = world.client(1);
    ASSERT_TRUE(world.StepFor(2, [&] {
        const auto r = CollectibleWorld::Flag(late, kRed);
        return r && r->carrier != nullptr;
    }));
    world.StepFor(0.5f);  // the carrier's copy settles where the server has it
    for (int team : {kRed, kBlue}) {
        SCOPED_TRACE(team);
        const auto there = CollectibleWorld::Flag(world.host(), team), here = CollectibleWorld::Flag(late, team);
        ASSERT_TRUE(there && here);
        EXPECT_EQ(here->state, there->state);
        EXPECT_EQ(here->carrierId, there->carrierId);
        EXPECT_NEAR(here->position.x, there->position.x, 0.05f);
        EXPECT_NEAR(here->position.y, there->position.y, 0.05f);
        EXPECT_NEAR(here->position.z, there->position.z, 0.05f);
    }
    EXPECT_EQ(CollectibleWorld::Flag(late, kRed)->state, CarryState::Carried);
    EXPECT_EQ(CollectibleWorld::Flag(late, kRed)->carrier, CollectibleWorld::CopyOn(late, blue));
    EXPECT_EQ(CollectibleWorld::Flag(late, kBlue)->state, CarryState::Dropped);
    EXPECT_EQ(CollectibleWorld::Flag(late, kBlue)->position, Engine::Vec3(-3, 0, 7));
}

TEST(FlagLeaverTest, ACarrierWhoLeavesDropsTheFlagWhereItStoodForEveryoneElse) {
    CollectibleWorld world(2);
    Player* own = CollectibleWorld::LocalCharacter(world.client(0));
    ASSERT_NE(own, nullptr);
    Player& leaver = *own;
    ASSERT_EQ(leaver.teamIndex, kBlue) << "the first client joins the smaller team";
    const Engine::Vec3 home = world.Home("RedFlag");
    // the client steers its own soldier onto the red flag, then a little way off
    CollectibleWorld::On(world.client(0), [&] { leaver.transform().SetPosition(home); });
    ASSERT_TRUE(world.StepFor(2, [&] { return CollectibleWorld::Flag(world.host(), kRed)->state == CarryState::Carried; }));
    const Engine::Vec3 stood{-20, 0, -10};
    CollectibleWorld::On(world.client(0), [&] { leaver.transform().SetPosition(stood); });
    Player& leaverOnHost = *CollectibleWorld::CopyOn(world.host(), leaver);
    ASSERT_TRUE(world.StepFor(2, [&] { return glm::length(CollectibleWorld::PositionOf(leaverOnHost) - stood) < 0.01f; }));

    CollectibleWorld::On(world.client(0), [&] { CollectibleWorld::Net(world.client(0)).Shutdown(); });
    ASSERT_TRUE(world.StepFor(3, [&] {
        const auto h = CollectibleWorld::Flag(world.host(), kRed), c = CollectibleWorld::Flag(world.client(1), kRed);
        return h && c && h->state == CarryState::Dropped && c->state == CarryState::Dropped;
    })) << "the flag is still in the match on the other client";
    EXPECT_NEAR(glm::length(CollectibleWorld::Flag(world.host(), kRed)->position - stood), 0, 0.01f);
    EXPECT_NEAR(glm::length(CollectibleWorld::Flag(world.client(1), kRed)->position - stood), 0, 0.01f);
    EXPECT_EQ(CollectibleWorld::Sizes(world.host()), (std::vector<int>{2, 0})) << "the leaver's team is one smaller";
}

}  // namespace
