// The transform synchroniser: the owner's pose reaches the server and, relayed, the other
// clients; receivers interpolate within two send intervals; teleports snap; nothing is sent
// while still; unreliable states are not starved by ENet's throttle on loopback.
#include <gtest/gtest.h>

#include <cmath>

#include "NetTestWorld.h"
#include "TestSoldier.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

float AngleBetweenDegrees(Quat a, Quat b) {
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(a, b)))));
}

struct TransformFixture : ::testing::Test {
    NetTestWorld world{2};
    NetObjectId id = 0;
    NetworkObject* owned = nullptr;  ///< client 1's copy: it owns the object

    void SetUp() override {
        SoldierTemplate();
        ASSERT_TRUE(world.StartAll());
        id = world.On(world.host(), [&] {
            auto& no = *world.host().Instantiate(SoldierTemplate(), Vec3(), QuatIdentity()).GetComponent<NetworkObject>();
            no.SpawnWithOwnership(1);
            return no.NetworkObjectId();
        });
        ASSERT_TRUE(world.StepUntil([&] { return world.clientNet(0).FindSpawned(id) && world.clientNet(1).FindSpawned(id); }));
        owned = world.clientNet(0).FindSpawned(id);
    }
    Transform& On(NetworkManager& n) { return n.FindSpawned(id)->transform(); }
    /// Moves the owner's object along +x at `speed` units/s for `frames` frames.
    void Move(int frames, float speed, float yawPerFrame = 0) {
        for (int f = 0; f < frames; ++f) {
            Transform& t = owned->transform();
            t.SetPosition(t.position() + Vec3(speed * world.dt, 0, 0));
            t.SetRotation(QuatFromYaw(static_cast<float>(world.client(0).time.frameCount) * yawPerFrame));
            world.Step();
        }
    }
};

TEST_F(TransformFixture, TheOwnersPoseReachesEveryDeviceThroughTheServer) {
    Move(120, 6.0f, 1.5f);
    world.Step(30);  // let the last states arrive and the interpolation settle
    const Vec3 want = owned->transform().position();
    for (NetworkManager* n : {&world.hostNet(), &world.clientNet(1)}) {
        EXPECT_NEAR(On(*n).position().x, want.x, 0.01f);
        EXPECT_LT(AngleBetweenDegrees(On(*n).rotation(), owned->transform().rotation()), 0.1f);
    }
}

TEST_F(TransformFixture, ReceiversLagByAtMostTwoSendIntervals) {
    const float speed = 6.0f;
    Move(120, speed);
    // the receiver shows the newest state it holds `lag` seconds late
    const float interval = 1.0f / 30.0f;
    for (NetworkManager* n : {&world.hostNet(), &world.clientNet(1)}) {
        const auto* t = n->FindSpawned(id)->gameObject().GetComponent<NetworkTransform>();
        const float lag = (t->newestPosition().x - t->transform().position().x) / speed;
        EXPECT_GT(lag, 0.0f);
        EXPECT_LE(lag, 2 * interval) << "lag " << lag;
    }
}

TEST_F(TransformFixture, ATeleportSnapsInsteadOfInterpolating) {
    Move(30, 6.0f);
    world.On(world.client(0), [&] {
        owned->gameObject().GetComponent<NetworkTransform>()->Teleport(Vec3(100, 0, 0), QuatIdentity(), Vec3(2, 2, 2));
    });
    // one frame to the server, at most one state tick there, one frame to the other client
    world.Step(4);
    EXPECT_EQ(On(world.clientNet(1)).position(), Vec3(100, 0, 0));
    EXPECT_EQ(On(world.clientNet(1)).localScale(), Vec3(2, 2, 2));
    EXPECT_EQ(On(world.hostNet()).position(), Vec3(100, 0, 0));
}

TEST_F(TransformFixture, OnlyTheOwnerMovesTheObjectAndNothingIsSentWhileStill) {
    Move(30, 6.0f);
    world.Step(30);
    const uint64_t before = world.clientNet(0).transport()->stats().bytesSent;
    world.Step(60);
    // a second of stillness costs only ENet's own keep-alive, not 30 states
    EXPECT_LT(world.clientNet(0).transport()->stats().bytesSent - before, 200u);

    // a receiver's own move is overwritten by what the owner says
    NetworkObject* other = world.clientNet(1).FindSpawned(id);
    other->transform().SetPosition(Vec3(-50, 0, 0));
    Move(10, 6.0f);
    world.Step(10);
    EXPECT_NEAR(other->transform().position().x, owned->transform().position().x, 0.01f);
}

TEST_F(TransformFixture, StatesFromAFormerOwnerAreIgnoredWithoutPunishment) {
    Move(10, 6.0f);
    world.On(world.host(), [&] { world.hostNet().FindSpawned(id)->ChangeOwnership(2); });
    const Vec3 before = On(world.hostNet()).position();
    // client 1 keeps moving it for a second before and after it hears of the change
    for (int f = 0; f < 60; ++f) {
        Transform& t = owned->transform();
        t.SetPosition(t.position() + Vec3(0.1f, 0, 0));
        world.Step();
    }
    EXPECT_NEAR(On(world.hostNet()).position().x, before.x, 0.5f);
    EXPECT_EQ(world.hostNet().ConnectedClientIds().size(), 3u);
    EXPECT_TRUE(SoldierOf(*world.clientNet(1).FindSpawned(id)).IsOwner());
}

TEST_F(TransformFixture, UnreliableStatesAreNotStarvedOnLoopback) {
    // 10 s of continuous motion in ENet's eyes: its throttle, left at its defaults, reads the
    // loopback round trips as congestion and drops a share of these
    world.enetClockFollowsFrames = true;
    auto received = [&](NetworkManager& n) {
        return n.FindSpawned(id)->gameObject().GetComponent<NetworkTransform>()->statesReceived();
    };
    const uint64_t hostBefore = received(world.hostNet());
    const uint64_t relayBefore = received(world.clientNet(1));
    Move(600, 3.0f, 2.0f);
    // 30 states a second for 10 s: 300 states, every one through, also after the relay
    EXPECT_EQ(received(world.hostNet()) - hostBefore, 300u);
    EXPECT_EQ(received(world.clientNet(1)) - relayBefore, 300u);
}

}  // namespace
