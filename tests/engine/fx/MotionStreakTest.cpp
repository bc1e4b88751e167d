/*
 * Moves an object by hand, one frame at a time, and checks the length of the streak behind it and
 * the billboards it hands over for drawing. The streak takes in movement when a frame runs, so
 * each position is set before RunFrame and the result is read after it.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "FxFixture.h"
#include "engine/fx/MotionStreak.h"

using namespace Engine;

namespace {
using Streaks = Testing::FxFixture;
}  // namespace

TEST_F(Streaks, GrowsBehindItsObjectUpToItsLengthAndRestartsAfterALeap) {
    auto& bullet = device.CreateObject("Bullet");
    auto& streak = bullet.AddComponent<MotionStreak>();
    streak.length = 1;
    streak.width = 0.1f;
    streak.headSize = 0.4f;
    device.RunFrame(1.0f / 60);
    ASSERT_EQ(Drawn(streak).size(), 1u) << "standing still: only the glow on the head";
    // The position given to the object before a frame and the streak length expected after it. At
    // 1.2 the distance flown exceeds the configured length, so the streak is held at 1.
    struct Step {
        Vec3 to;
        float length;
    };
    // flies along +x, 0.4 a frame; then a leap of 20 (placed anew) starts from nothing again
    for (const Step& s : {Step{{0.4f, 0, 0}, 0.4f}, Step{{0.8f, 0, 0}, 0.8f}, Step{{1.2f, 0, 0}, 1}, Step{{1.6f, 0, 0}, 1},
                          Step{{21.6f, 0, 0}, 0}}) {
        bullet.transform().SetPosition(s.to);
        device.RunFrame(1.0f / 60);
        EXPECT_NEAR(streak.currentLength(), s.length, 1e-4f) << s.to.x;
    }
    // Moves on by 0.5 along z after the leap, so the streak must show just this step and nothing
    // of the jump along x.
    bullet.transform().SetPosition({21.6f, 0, 0.5f});
    device.RunFrame(1.0f / 60);
    const auto drawn = Drawn(streak);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].position, Vec3(21.6f, 0, 0.5f)) << "the streak ends at the head";
    EXPECT_NEAR(glm::length(drawn[0].stretch - Vec3(0, 0, 0.5f)), 0, 1e-5f) << "and reaches back to where it came from";
    EXPECT_EQ(drawn[1].stretch, Vec3(0)) << "the head glow is round";
}

TEST_F(Streaks, ARenewedObjectStartsWithoutAStreak) {
    auto& bullet = device.CreateObject("Bullet");
    auto& streak = bullet.AddComponent<MotionStreak>();
    streak.length = 5;
    bullet.transform().SetPosition({2, 0, 0});
    device.RunFrame(1.0f / 60);
    // No frame runs between switching off and on again, so the reset has to come from the
    // reactivation itself.
    bullet.SetActive(false);
    bullet.transform().SetPosition({0, 0, 3});
    bullet.SetActive(true);
    EXPECT_EQ(streak.currentLength(), 0) << "a pooled bullet handed out again does not streak from its last place";
}
