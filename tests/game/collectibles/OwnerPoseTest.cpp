// The host's check of the poses a client sends for its own soldier, in the capture-the-flag
// arena: a teleport onto the enemy flag and a step through a wall are refused and the owner is
// sent back; the same flag taken by walking there is carried.
#include <gtest/gtest.h>

#include "engine/net/NetworkManager.h"
#include "game/combat/PoseGuard.h"
#include "tests/game/collectibles/CollectibleWorld.h"

namespace Ruckmoor::Testing {
namespace {

constexpr int kRed = 0;

struct OwnerPoseTest : ::testing::Test {
    CollectibleWorld world{1};
    Player& own = *CollectibleWorld::LocalCharacter(world.client(0));

    OwnerPoseTest() { world.host().settings.Set(PoseGuard::kCheckSetting, true); }

    Engine::Vec3 Where() { return CollectibleWorld::On(world.client(0), [&] { return own.transform().position(); }); }
    void Put(Engine::Vec3 at) { CollectibleWorld::On(world.client(0), [&] { own.transform().SetPosition(at); }); }
    /// Walks in a straight line at the soldier's speed, one frame at a time.
    void WalkTo(Engine::Vec3 to) {
        const float step = own.moveSpeed * GameTestWorld::kDt;
        for (Engine::Vec3 at = Where(); glm::length(to - at) > 1e-4f; at = Where()) {
            const Engine::Vec3 d = to - at;
            Put(glm::length(d) <= step ? to : at + glm::normalize(d) * step);
            world.Step(1);
        }
    }
    /// Sets the owner's pose in one go; the host refuses it, and the owner is back at `from`.
    void ExpectSentBack(Engine::Vec3 cheat) {
        const Engine::Vec3 from = Where();
        const uint64_t before = world.Net(world.host()).refusals().poses;
        Put(cheat);
        ASSERT_TRUE(world.StepUntil([&] { return glm::length(Where() - from) < 1e-3f; }, 120)) << "not sent back";
        EXPECT_GT(world.Net(world.host()).refusals().poses, before);
        const Player* copy = CollectibleWorld::CopyOn(world.host(), own);
        EXPECT_LT(glm::length(CollectibleWorld::On(world.host(), [&] { return copy->transform().position(); }) - from), 0.2f)
            << "the host keeps the last good pose";
    }
};

TEST_F(OwnerPoseTest, ATeleportOntoTheFlagAndAStepThroughAWallAreRefusedAndWalkingThereTakesTheFlag) {
    const Engine::Vec3 flag = world.Home("RedFlag");
    ExpectSentBack(flag);
    world.Step(60);
    EXPECT_EQ(CollectibleWorld::Flag(world.host(), kRed)->state, CarryState::Home) << "a refused pose takes nothing";

    // out of the blue spawn area to the east side of the long cover in the middle (x -1..1, z -10..10)
    const Engine::Vec3 start = Where();
    WalkTo({start.x, start.y, 5});
    WalkTo({2.5f, start.y, 5});
    world.Step(60);  // the catch-up allowance is full again: the step is short enough to pass that check
    ExpectSentBack({-2.5f, start.y, 5});
    // around the cover's north end, then to the flag
    WalkTo({2.5f, start.y, 11});
    WalkTo({-2.5f, start.y, 11});
    WalkTo({-2.5f, start.y, 5});
    WalkTo({-28.5f, start.y, 5});
    WalkTo({flag.x, start.y, flag.z});
    ASSERT_TRUE(world.StepFor(2, [&] { return CollectibleWorld::Flag(world.host(), kRed)->state == CarryState::Carried; }));
    EXPECT_EQ(world.Net(world.client(0)).refusals().correctedHere, 2u) << "the two cheats, never the walk";
}

}  // namespace
}  // namespace Ruckmoor::Testing
