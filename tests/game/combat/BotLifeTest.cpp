// A bot's life beyond its decisions: hiding for good when a remote human joins, on the host and
// on the joining client, and standing still from the end of the match.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/SoldierStates.h"
#include "tests/game/combat/BotWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::BotWorld;

namespace {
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
    world.StepSeconds(1);
    const auto sizes = BotWorld::Sizes(world.host());
    world.Join(0);
    ASSERT_TRUE(world.StepUntil([&] { return AllHidden(world.host()) && AllHidden(world.client(0)); }, 30));
    for (PlayerBot* bot : BotWorld::Bots(world.host())) {
        BotWorld::On(world.host(), [&] {
            EXPECT_TRUE(bot->isDead);
            EXPECT_TRUE(bot->anim->GetCurrentAnimatorStateInfo(0).IsName(SoldierStates::dead));
            EXPECT_FALSE(bot->gameObject().GetComponent<Engine::Collider>()->enabled());
            EXPECT_FALSE(bot->gameObject().GetComponent<Engine::Rigidbody>()->isKinematic);
        });
    }
    EXPECT_EQ(BotWorld::On(world.host(), [] { return BotCensus::Current().hidden; }), 3);
    EXPECT_EQ(BotWorld::On(world.client(0), [] { return BotCensus::Current().hidden; }), 3);
    std::vector<int> withClient = sizes;
    withClient[static_cast<size_t>(std::min_element(sizes.begin(), sizes.end()) - sizes.begin())] += 1;
    EXPECT_EQ(BotWorld::Sizes(world.host()), withClient) << "the bots' places in the teams are kept";

    // the remote player leaves: the bots stay gone
    BotWorld::On(world.client(0), [] { BotWorld::Net(Engine::Device::Current()).Shutdown(true); });
    world.Freeze(world.client(0));
    world.StepSeconds(3);
    EXPECT_TRUE(AllHidden(world.host()));
    EXPECT_EQ(BotWorld::On(world.host(), [] { return BotCensus::Current().hidden; }), 3) << "each hid once";
}

TEST(BotLifeTest, AtTheEndOfTheMatchEveryBotStopsWhereItIs) {
    BotWorld world(4);
    ASSERT_TRUE(world.HostWithBots(4));
    world.StepSeconds(2);  // walking by now
    BotWorld::On(world.host(), [] {
        GameManager* match = GameManager::GetInstance();
        match->score.Set(1, match->maxScore);
    });
    world.Step(2);
    std::vector<Engine::Vec3> where;
    for (PlayerBot* bot : BotWorld::Bots(world.host()))
        where.push_back(BotWorld::On(world.host(), [&] {
            EXPECT_FALSE(bot->enabled());
            EXPECT_TRUE(bot->agent->isStopped);
            return bot->transform().position();
        }));
    world.StepSeconds(2);
    const auto bots = BotWorld::Bots(world.host());
    for (size_t i = 0; i < bots.size(); ++i)
        EXPECT_EQ(BotWorld::On(world.host(), [&] { return bots[i]->transform().position(); }), where[i]);
}
