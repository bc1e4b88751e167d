// What leaves a device and when, at the game's 60 frames a second: the acknowledgements of what
// arrived wait for the next frame that sends something (transform states leave every other
// frame), so they cost no datagrams of their own; a device with nothing to send still lets them
// go within two frames. Messages themselves never wait.
#include <gtest/gtest.h>

#include <cmath>

#include "NetTestWorld.h"
#include "TestSoldier.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

struct SendPace : ::testing::Test {
    NetTestWorld world{1};
    NetObjectId hostSoldier = 0, clientSoldier = 0;

    void SetUp() override {
        SoldierTemplate();
        world.enetClockFollowsFrames = true;
        ASSERT_TRUE(world.StartAll());
        world.On(world.host(), [&] {
            auto& mine = *world.host().Instantiate(SoldierTemplate(), Vec3(), QuatIdentity()).GetComponent<NetworkObject>();
            mine.Spawn();
            hostSoldier = mine.NetworkObjectId();
            auto& theirs = *world.host().Instantiate(SoldierTemplate(), Vec3(), QuatIdentity()).GetComponent<NetworkObject>();
            theirs.SpawnWithOwnership(1);
            clientSoldier = theirs.NetworkObjectId();
        });
        ASSERT_TRUE(world.StepUntil([&] { return world.clientNet(0).FindSpawned(clientSoldier) != nullptr; }));
        world.Step(30);
    }
    TestSoldier& OnHost() { return SoldierOf(*world.hostNet().FindSpawned(hostSoldier)); }
    TestSoldier& OnClient() { return SoldierOf(*world.clientNet(0).FindSpawned(hostSoldier)); }

    /// Runs `frames` frames in which the host changes a replicated value (a reliable message every
    /// frame) and, when `walking`, the client walks its soldier. The datagrams each side sent.
    std::pair<uint64_t, uint64_t> Run(int frames, bool walking) {
        const uint64_t clientBefore = world.clientNet(0).transport()->stats().datagramsSent;
        const uint64_t hostBefore = world.hostNet().transport()->stats().datagramsSent;
        for (int f = 0; f < frames; ++f) {
            world.On(world.host(), [&] { OnHost().speed = static_cast<float>(f); });
            if (walking) {
                Transform& t = world.clientNet(0).FindSpawned(clientSoldier)->transform();
                t.SetPosition(t.position() + Vec3(0.1f, 0, 0));
            }
            world.Step();
        }
        return {world.clientNet(0).transport()->stats().datagramsSent - clientBefore,
                world.hostNet().transport()->stats().datagramsSent - hostBefore};
    }
};

TEST_F(SendPace, AWalkingOwnerSendsOneDatagramPerStateThoughTheServerSendsEveryFrame) {
    const auto [up, down] = Run(120, true);  // 2 s
    // 60 states at 30 a second, and ENet's keep-alives (its clock runs a little fast here);
    // acknowledgements going alone would make it about twice that
    EXPECT_GE(up, 58u);
    EXPECT_LE(up, 75u) << "acknowledgements of the frames between states went alone";
    EXPECT_GE(down, 118u) << "the host's messages wait for nothing";
    EXPECT_FLOAT_EQ(OnClient().speed.Value(), 119) << "the last value arrived in the frame after its write";
}

TEST_F(SendPace, AStillDeviceStillAcknowledgesWithinTwoFrames) {
    const auto [up, down] = Run(120, false);
    EXPECT_GE(up, 30u) << "acknowledgements were held back without end";
    EXPECT_LE(up, 75u) << "every frame's acknowledgement went alone";
    EXPECT_FLOAT_EQ(OnClient().speed.Value(), 119);
}

TEST_F(SendPace, StatesKeepTheirRateWhenFramesComeAHairEarlyOrLate) {
    // frames paced to real time: each starts up to 1.5 ms before or after its 1/60 s mark
    const auto start = [](int f) { return f / 60.0 + 0.0015 * std::sin(f * 2.3); };
    const auto& received = *world.hostNet().FindSpawned(clientSoldier)->gameObject().GetComponent<NetworkTransform>();
    const uint64_t before = received.statesReceived();
    for (int f = 0; f < 180; ++f) {
        world.dt = static_cast<float>(start(f + 1) - start(f));
        Transform& t = world.clientNet(0).FindSpawned(clientSoldier)->transform();
        t.SetPosition(t.position() + Vec3(0.1f, 0, 0));
        world.Step();
    }
    const uint64_t states = received.statesReceived() - before;
    EXPECT_GE(states, 86u) << "a state due a hair after its frame waited a whole frame more";
    EXPECT_LE(states, 94u);
}

}  // namespace
