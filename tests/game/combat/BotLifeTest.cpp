// A bot's life beyond its decisions: its death and return, the kill counter of the killer's
// device, hiding for good when a remote human joins (on the host and on the joining client), and
// standing still from the end of the match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "game/combat/SoldierStates.h"
#include "game/core/CarriedCollectible.h"
#include "game/core/SessionFlags.h"
#include "game/ui/UIGame.h"
#include "tests/game/combat/BotWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::BotWorld;

namespace {
// An empty bot list counts as not hidden, so waiting on this cannot succeed before the bots exist
// on the device. Each bot is read inside its own device's context and must have both its hidden
// flag set and its object switched off.
bool AllHidden(Engine::Device& d) {
    const auto bots = BotWorld::Bots(d);
    return !bots.empty() && std::all_of(bots.begin(), bots.end(), [&](PlayerBot* b) {
        return BotWorld::On(d, [&] { return b->hidden() && !b->gameObject().activeSelf(); });
    });
}
}  // namespace

TEST(BotLifeTest, ARemoteJoinHidesEveryBotOnBothSidesForTheRestOfTheMatch) {
    BotWorld world(3, 1);
    ASSERT_TRUE(world.HostWithBots(3));
    // The bots get a second of normal play first, so the join interrupts living, moving bots
    // rather than freshly spawned ones.
    world.StepSeconds(1);
    // The team sizes are taken before the join, because the expected sizes below are built from
    // them.
    const auto sizes = BotWorld::Sizes(world.host());
    world.Join(0);
    ASSERT_TRUE(world.StepUntil([&] { return AllHidden(world.host()) && AllHidden(world.client(0)); }, 30));
    for (PlayerBot* bot : BotWorld::Bots(world.host())) {
        BotWorld::On(world.host(), [&] {
            // Hiding goes through the death state: the bot is dead, its animator shows the dead
            // state, its collider is off and its body is no longer kinematic, even though the
            // object itself is inactive.
            EXPECT_TRUE(bot->isDead);
            EXPECT_TRUE(bot->anim->GetCurrentAnimatorStateInfo(0).IsName(SoldierStates::dead));
            EXPECT_FALSE(bot->gameObject().GetComponent<Engine::Collider>()->enabled());
            EXPECT_FALSE(bot->gameObject().GetComponent<Engine::Rigidbody>()->isKinematic);
        });
    }
    // The census is kept per device, so host and client each have to count their own three
    // hidings.
    EXPECT_EQ(BotWorld::On(world.host(), [] { return BotCensus::Current().hidden; }), 3);
    EXPECT_EQ(BotWorld::On(world.client(0), [] { return BotCensus::Current().hidden; }), 3);
    std::vector<int> withClient = sizes;
    // The joining player is expected in the smaller team, and min_element returns the first of
    // equal sizes. With the host in team 0 and bots going 1, 0, 1, the sizes are {2, 2} before the
    // join and {3, 2} after it. Hidden bots still count.
    withClient[static_cast<size_t>(std::min_element(sizes.begin(), sizes.end()) - sizes.begin())] += 1;
    EXPECT_EQ(BotWorld::Sizes(world.host()), withClient) << "the bots' places in the teams are kept";

    // the remote player leaves: the bots stay gone
    BotWorld::On(world.client(0), [] { BotWorld::Net(Engine::Device::Current()).Shutdown(true); });
    world.Freeze(world.client(0));
    world.StepSeconds(3);
    EXPECT_TRUE(AllHidden(world.host()));
    // The count must still be 3: a bot that came back and hid again would raise it even if it
    // looked hidden at this moment.
    EXPECT_EQ(BotWorld::On(world.host(), [] { return BotCensus::Current().hidden; }), 3) << "each hid once";
}

TEST(BotLifeTest, AtTheEndOfTheMatchEveryBotStopsWhereItIs) {
    BotWorld world(4);
    ASSERT_TRUE(world.HostWithBots(4));
    world.StepSeconds(2);  // walking by now
    BotWorld::On(world.host(), [] {
        GameManager* match = GameManager::GetInstance();
        // Raising one team's score to maxScore is what ends the match here; no clock has to run
        // out.
        match->score.Set(1, match->maxScore);
    });
    // Two steps let the match notice the score and the bots react before their positions are
    // recorded.
    world.Step(2);
    // Positions are recorded after the end of the match, together with the checks that the bot
    // component is off and its agent stopped, so the later comparison measures drift after the
    // stop.
    std::vector<Engine::Vec3> where;
    for (PlayerBot* bot : BotWorld::Bots(world.host()))
        where.push_back(BotWorld::On(world.host(), [&] {
            EXPECT_FALSE(bot->enabled());
            EXPECT_TRUE(bot->agent->isStopped);
            return bot->transform().position();
        }));
    world.StepSeconds(2);
    // Bots lists in creation order, so index i means the same bot in both passes. The positions
    // are compared exactly, and even a tiny slide fails the test.
    const auto bots = BotWorld::Bots(world.host());
    for (size_t i = 0; i < bots.size(); ++i)
        EXPECT_EQ(BotWorld::On(world.host(), [&] { return bots[i]->transform().position(); }), where[i]);
}

namespace {
// The number the match scene's HUD shows on the local player's kill counter.
int KillCounter(Engine::Device& d) {
    // Without a HUD the helper returns -1, which matches no expected count, so the caller's
    // comparison fails too instead of reading through a null pointer.
    return BotWorld::On(d, [] {
        const UIGame* hud = GameManager::GetInstance()->ui.Get();
        EXPECT_TRUE(hud && !hud->killCounter.empty() && hud->killCounter[0]) << "the match scene has a kill counter";
        return hud ? hud->KillCount() : -1;
    });
}

// The server deals `bot` a lethal hit from the character with network object id `shooter`.
void Kill(BotWorld& world, PlayerBot& bot, uint64_t shooter) {
    BotWorld::On(world.host(), [&] { bot.TakeDamageServerRpc(1000, shooter); });
    world.StepUntil([&] { return bot.isDead; }, 10);
}

// Height is left out, so a difference in y between a character and a marker on the ground does not
// count as distance.
float Flat(Engine::Vec3 a, Engine::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
}  // namespace

TEST(BotLifeTest, ABotShotDownByTheHostsPlayerCountsOnItsHudAndReturnsAtItsSpawnArea) {
    BotWorld world(1);
    ASSERT_TRUE(world.HostWithBots(1));
    world.StepSeconds(2);
    PlayerBot& bot = *BotWorld::Bots(world.host()).at(0);
    Player& host = *BotWorld::LocalCharacter(world.host());
    // The counter has to start at zero for the final value of 1 to prove exactly one counted kill.
    ASSERT_EQ(KillCounter(world.host()), 0);
    Kill(world, bot, BotWorld::On(world.host(), [&] { return host.NetworkObjectId(); }));
    ASSERT_TRUE(bot.isDead);
    // The state right after the death is checked in one go, and the place of the fall is returned
    // for the comparison just before the respawn.
    const Engine::Vec3 fellAt = BotWorld::On(world.host(), [&] {
        EXPECT_EQ(bot.killedBy.Get(), &host.gameObject());
        EXPECT_TRUE(bot.gameObject().activeSelf()) << "a bot marks its death itself";
        EXPECT_FALSE(bot.gameObject().GetComponent<Engine::Collider>()->enabled());
        EXPECT_TRUE(bot.inRange.empty());
        EXPECT_EQ(host.kills, 1);
        return bot.transform().position();
    });
    const float respawnTime = static_cast<float>(BotWorld::On(world.host(), [] { return GameManager::GetInstance()->respawnTime; }));
    // The checks bracket the respawn by half a second on each side: with a respawnTime of 5 they
    // would fall about 4.5 and 5.5 seconds after the death.
    world.StepSeconds(respawnTime - 0.5f);
    EXPECT_TRUE(bot.isDead);
    EXPECT_EQ(BotWorld::On(world.host(), [&] { return bot.transform().position(); }), fellAt) << "it lies where it fell";
    world.StepSeconds(1.0f);
    EXPECT_FALSE(bot.isDead);
    BotWorld::On(world.host(), [&] {
        EXPECT_FALSE(bot.dead);
        EXPECT_TRUE(bot.gameObject().GetComponent<Engine::Collider>()->enabled());
        // A living bot's body is kinematic; death makes it non-kinematic, so the return has to
        // switch it back along with the collider.
        EXPECT_TRUE(bot.gameObject().GetComponent<Engine::Rigidbody>()->isKinematic);
        // The spawn area belongs to the bot's own team, so it is looked up through teamIndex and
        // not assumed.
        const Engine::SceneObject* spawn = GameManager::GetInstance()->teams[static_cast<size_t>(bot.teamIndex.Value())].spawn.Get();
        EXPECT_LT(Flat(bot.transform().position(), spawn->transform().position()), 9.0f) << "back in its spawn area";
    });
    EXPECT_EQ(KillCounter(world.host()), 1) << "counted once, at the death";
}

TEST(BotLifeTest, OnlyTheKillersDeviceCountsTheKillOfABot) {
    BotWorld world(0, 1);
    // With the bot setting at 0 the spawner adds none, which leaves the bot created by hand below
    // as the single one on each device.
    world.HostOffline();
    world.Join(0);
    // both devices play on with their bots (as before anyone joined), and the host adds one
    for (int i = 0; i < 2; ++i) BotWorld::On(world.device(i), [] { Flags().hideBots = false; });
    PlayerBot& bot = *BotWorld::On(world.host(), [&] {
        Engine::SceneObject& obj = world.host().Instantiate(*Engine::TemplateRegistry::Find("BotRifleman"), {},
                                                            Engine::QuatIdentity());
        // The server owns the bot while a client's player shoots it. This keeps the bot's owner
        // and the killer on different devices, so a kill credited to the owner would show up on
        // the wrong HUD.
        obj.GetComponent<Engine::NetworkObject>()->SpawnWithOwnership(Engine::kServerClientId, false);
        obj.GetComponent<PlayerBot>()->teamIndex = 1;
        return obj.GetComponent<PlayerBot>();
    });
    // The client's copy must exist before the kill, since both its death and the client's counter
    // are checked later.
    ASSERT_TRUE(world.StepUntil([&] { return BotWorld::Bots(world.client(0)).size() == 1; }));
    world.Step(3);
    ASSERT_EQ(KillCounter(world.host()), 0);
    ASSERT_EQ(KillCounter(world.client(0)), 0);
    Player* shooter = BotWorld::LocalCharacter(world.client(0));
    // The shooter's id is read on the client and used on the server; network object ids name the
    // same object on both.
    Kill(world, bot, BotWorld::On(world.client(0), [&] { return shooter->NetworkObjectId(); }));
    PlayerBot& copy = *BotWorld::Bots(world.client(0)).at(0);
    // Kill waits for the death on the host; the client's copy learns of it later and needs a wait
    // of its own before the counters are compared.
    ASSERT_TRUE(world.StepUntil([&] { return copy.isDead; }, 10));
    EXPECT_EQ(KillCounter(world.client(0)), 1);
    EXPECT_EQ(KillCounter(world.host()), 0);
}

namespace {
// A flag as the collectibles carry it: a child of its carrier.
struct CarriedFlag : Engine::Component, CarriedCollectible {
    // A nonzero id that is easy to recognise, so the entry in the match's collects list can be
    // traced back to this flag.
    uint64_t CollectibleId() const override { return 4242; }
    Engine::Vec3 HomePosition() const override { return {20, 0, 20}; }
    // These calls do nothing, because the test reads the outcome from the match's collects list
    // and not from the flag.
    void Pickup(uint64_t) override {}
    void Return() override {}
    void Drop(Engine::Vec3) override {}
};
}  // namespace

TEST(BotLifeTest, ABotThatHidesWithAFlagDropsItWhereItStood) {
    BotWorld world(1, 1);
    ASSERT_TRUE(world.HostWithBots(1));
    PlayerBot& bot = *BotWorld::Bots(world.host()).at(0);
    BotWorld::On(world.host(), [&] {
        // Being a child object is what makes the bot the carrier; no pickup call is made.
        world.host().CreateObject("Flag", &bot.gameObject()).AddComponent<CarriedFlag>();
    });
    world.Join(0);
    ASSERT_TRUE(world.StepUntil([&] { return bot.hidden(); }, 30));
    BotWorld::On(world.host(), [&] {
        const Engine::Vec3 stood = bot.transform().position();  // a hidden bot moves no more
        const auto& collects = GameManager::GetInstance()->collects;
        // Exactly one entry shows that hiding recorded the drop once. The assertion also guards
        // the reads of element 0 below.
        ASSERT_EQ(collects.Count(), 1);
        EXPECT_EQ(collects[0].objId, 4242u);
        EXPECT_EQ(collects[0].targetId, 0u) << "nobody carries it";
        EXPECT_LT(Flat(collects[0].pos, stood), 1e-3f) << "it lies where the bot stood";
    });
}
