/*
 * Walks an agent over a mesh in fixed frames of 0.02 seconds and checks its path state and where
 * it ends up. A test builds the mesh, sets a destination and runs frames. The request is planned
 * inside a frame, so the path's status and length mean something only after the next RunFrame.
 */
#include "NavFixture.h"
#include "engine/core/SceneFile.h"
#include "engine/nav/NavComponents.h"

using namespace Engine;
using namespace Engine::testing;

namespace {

struct AgentTest : NavFixture {
    /// Runs frames until the agent has no path left or the frame budget is spent.
    int WalkUntilArrived(NavMeshAgent& agent, int maxFrames, const BoxCollider* obstacle = nullptr) {
        // Returns the number of frames run, or -1 when the budget is spent, so callers assert a
        // result above 0.
        for (int i = 0; i < maxFrames; ++i) {
            device.RunFrame(0.02f);
            if (obstacle) {
                // The margin is a little under the default agent radius of 0.5, which leaves 0.1
                // for the mesh's coarseness.
                EXPECT_FALSE(InsideFootprint(*obstacle, agent.transform().position(), 0.4f)) << "frame " << i;
            }
            // A pending request has no path yet, so testing hasPath() alone could take an agent
            // that is still waiting for its plan as arrived.
            if (!agent.pathPending() && !agent.hasPath()) return i + 1;
        }
        return -1;
    }
};

TEST_F(AgentTest, ReachesItsDestinationAroundAnObstacleWithinItsStoppingDistance) {
    Floor(30);
    // Lies across the straight line from z = -6 to z = 6, turned so that the way round is not
    // along the axes.
    auto& wall = Box("Wall", Vec3(0, 1, 0), Vec3(16, 2, 1), 20);
    ASSERT_TRUE(nav.Build(device, NavMeshSettings{}));
    auto& agent = Agent(Vec3(0, 0, -6));
    agent.speed = 6;
    agent.stoppingDistance = 0.75f;
    device.RunFrame(0.02f);  // Start
    const Vec3 target(1, 0, 6);
    ASSERT_TRUE(agent.SetDestination(target));
    EXPECT_TRUE(agent.pathPending());
    device.RunFrame(0.02f);
    EXPECT_FALSE(agent.pathPending());
    EXPECT_EQ(agent.pathStatus(), PathStatus::Complete);
    // The straight line is only about 12.04 long, the root of 1 + 144.
    EXPECT_GT(agent.remainingDistance(), 16.0f);  // the way around, not through

    ASSERT_GT(WalkUntilArrived(agent, 500, &wall), 0);
    const float left = glm::length(agent.transform().position() - target);
    // A frame at speed 6 covers 0.12, more than the whole window of 0.1 allowed here, so the last
    // step has to be shortened to land on the stopping distance.
    EXPECT_LE(left, 0.75f + 0.05f);
    EXPECT_GE(left, 0.75f - 0.05f);  // it stops at the stopping distance, not on the target
    EXPECT_NEAR(agent.remainingDistance(), 0.0f, 1e-4f);
}

TEST_F(AgentTest, StopHoldsResumeWalksOnAndWarpJumps) {
    Floor(30);
    ASSERT_TRUE(nav.Build(device, NavMeshSettings{}));
    auto& agent = Agent(Vec3(-10, 0, 0));
    agent.speed = 5;
    agent.SetDestination(Vec3(10, 0, 0));
    for (int i = 0; i < 10; ++i) device.RunFrame(0.02f);
    const Vec3 walked = agent.transform().position();
    // Ten frames of 0.1 each lead from -10 to -9. Losing one frame to planning would leave the
    // agent at -9.1, well outside the tolerance.
    EXPECT_NEAR(walked.x, -10 + 5 * 0.02f * 10, 0.01f);  // it plans and walks in the same Update
    // Ten frames are 0.2 seconds, so 360 * 0.2 = 72 of the 90 degrees are done.
    EXPECT_NEAR(agent.transform().eulerAngles().y, 72.0f, 0.5f);  // turning to +x at 360 degrees/s

    agent.Stop();
    for (int i = 0; i < 10; ++i) device.RunFrame(0.02f);
    EXPECT_EQ(agent.transform().position(), walked);
    // Stopping keeps the path, so Resume needs no new destination.
    EXPECT_TRUE(agent.hasPath());
    agent.Resume();
    ASSERT_GT(WalkUntilArrived(agent, 400), 0);
    EXPECT_NEAR(agent.transform().position().x, 10.0f, 0.05f);

    // The height of 0.5 is dropped onto the mesh, and the old path goes away with the jump.
    EXPECT_TRUE(agent.Warp(Vec3(3, 0.5f, 3)));
    EXPECT_NEAR(agent.transform().position().x, 3.0f, 1e-3f);
    EXPECT_NEAR(agent.transform().position().y, 0.0f, 0.02f);
    EXPECT_FALSE(agent.hasPath());
    // There is no mesh near this point, so the warp is refused and the agent stays where it was.
    EXPECT_FALSE(agent.Warp(Vec3(100, 0, 0)));
    EXPECT_NEAR(agent.transform().position().x, 3.0f, 1e-3f);
}

TEST_F(AgentTest, TeleportedAgentPlansAgainFromWhereItIs) {
    Floor(30);
    auto& wall = Box("Wall", Vec3(0, 1, 0), Vec3(16, 2, 1));
    ASSERT_TRUE(nav.Build(device, NavMeshSettings{}));
    auto& agent = Agent(Vec3(0, 0, -6));
    agent.speed = 4;
    agent.SetDestination(Vec3(0, 0, -12));
    // Five frames cover 0.4 of the 6 units, so a path from the near side is in use when the agent
    // is moved. Following it from the far side would lead through the wall, which the footprint
    // check would catch.
    for (int i = 0; i < 5; ++i) device.RunFrame(0.02f);
    agent.transform().SetPosition(Vec3(0, 0, 6));  // now on the far side of the wall
    ASSERT_GT(WalkUntilArrived(agent, 1000, &wall), 0);
    EXPECT_NEAR(glm::length(agent.transform().position() - Vec3(0, 0, -12)), 0.0f, 0.02f);
}

TEST_F(AgentTest, NoMeshNoPath) {
    auto& agent = Agent(Vec3(0));
    // True means only that the request was taken. The failure shows in pathStatus() once a frame
    // has tried to plan.
    EXPECT_TRUE(agent.SetDestination(Vec3(5, 0, 0)));  // the service exists but has no mesh yet
    device.RunFrame(0.02f);
    device.RunFrame(0.02f);
    EXPECT_EQ(agent.pathStatus(), PathStatus::Failed);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.transform().position(), Vec3(0));
}

TEST_F(AgentTest, SceneFileLoader) {
    RegisterNavComponents();
    auto capture = device.log.Capture();
    const auto doc = nlohmann::json::parse(R"({ "objects": [
        { "name": "Bot", "components": [ { "type": "NavMeshAgent", "speed": 8, "stoppingDistance": 1.5 } ] },
        { "name": "Bad", "components": [ { "type": "NavMeshAgent", "speed": -1 } ] } ] })");
    BuildSceneObjects(device, doc, "Test");
    auto* bot = device.FindObject("Bot")->GetComponent<NavMeshAgent>();
    ASSERT_TRUE(bot);
    EXPECT_EQ(bot->speed, 8.0f);
    EXPECT_EQ(bot->stoppingDistance, 1.5f);
    // A negative speed costs the object its component, not its existence: the lookup by name still
    // has to find it.
    EXPECT_FALSE(device.FindObject("Bad")->GetComponent<NavMeshAgent>());
    EXPECT_EQ(capture->Texts(LogLevel::Error).size(), 1u);
}

}  // namespace
