// The number rules of aiming and shooting: stick angles, the turret's send threshold, the muzzle
// in tenths of a unit, and the server's fire timer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/combat/Aiming.h"
#include "game/combat/FireSchedule.h"
#include "game/combat/ShotPosition.h"

using namespace Ruckmoor;

TEST(AimingTest, StickAnglesRunClockwiseFromUpWithinOneTurn) {
    struct Case { const char* name; Engine::Vec2 stick; float degrees; };
    const Case cases[] = {
        {"up", {0, 1}, 0}, {"right", {1, 0}, 90}, {"down", {0, -1}, 180}, {"left", {-1, 0}, 270},
        {"up-left is near a full turn", {-0.001f, 1}, 359.94f}, {"a short push keeps its angle", {0.1f, 0.1f}, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float a = StickAngle(c.stick);
        EXPECT_NEAR(a, c.degrees, 0.01f);
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 360.0f);
    }
    EXPECT_FALSE(HasDirection({0, 0}));
    EXPECT_FALSE(HasDirection({1e-6f, 0}));
    EXPECT_TRUE(HasDirection({1e-4f, 0}));
}

TEST(AimingTest, TurretTurnsAreTheShorterWayRound) {
    struct Case { const char* name; int held, wanted, delta; };
    const Case cases[] = {
        {"a small turn", 10, 14, 4},      {"just over the threshold", 10, 16, 6},
        {"across north", 358, 3, 5},      {"a second turn up", 350, 718, 8},
        {"back across north", 3, 358, -5}, {"half a turn is positive", 0, 180, 180},
        {"just over half a turn is negative", 0, 181, -179},
        {"extreme replicated values do not overflow", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -105},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TurretDelta(c.held, c.wanted), c.delta);
    }
}

TEST(AimingTest, MuzzleTenthsTruncateTowardsZeroAndWrapAtSixteenBits) {
    struct Case { const char* name; float coordinate; int16_t tenths; };
    const Case cases[] = {
        {"positive", 12.37f, 123},   {"negative", -4.06f, -40},     {"wraps", 3300, -32536},
        {"last before the wrap", 3276.75f, 32767}, {"wraps below", -3277.0f, 32766},
        {"zero", 0, 0},               {"not a number", std::nanf(""), 0},
        {"far beyond 32 bits keeps the low bits of the saturated value", 1e20f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeTenths(c.coordinate), c.tenths);
    }
    EXPECT_FLOAT_EQ(DecodeTenths(123), 12.3f);
    EXPECT_FLOAT_EQ(DecodeTenths(-40), -4.0f);
}

TEST(AimingTest, TheServersFireTimerToleratesJitterButNeverAFasterRate) {
    FireSchedule schedule(0.1f);
    EXPECT_TRUE(schedule.Allows(0)) << "the first shot is allowed at once";
    // an honest client fires every 0.75 s; its requests arrive up to 0.2 s apart from their spacing
    const float arrivals[] = {1.00f, 1.56f, 2.50f, 3.06f, 4.00f};
    for (float t : arrivals) {
        SCOPED_TRACE(t);
        ASSERT_TRUE(schedule.Allows(t));
        schedule.Commit(t, 0.75f);
    }
    // a client that asks every frame gets one shot per interval over a long stretch
    FireSchedule spammed(0.1f);
    int accepted = 0;
    for (int frame = 0; frame <= 600; ++frame) {
        const float t = static_cast<float>(frame) / 60.0f;
        if (spammed.Allows(t)) {
            spammed.Commit(t, 0.75f);
            ++accepted;
        }
    }
    EXPECT_LE(accepted, static_cast<int>(10.0f / 0.75f) + 2);
    EXPECT_GE(accepted, static_cast<int>(10.0f / 0.75f));
}

TEST(AimingTest, AShotResentAfterALossDelaysNoHonestShotBehindItAndSpamGainsOnlyTheCatchUp) {
    // fired every 0.75 s; the second was lost and resent, so it lands just before the third
    FireSchedule schedule(0.2f, 1.0f);
    for (float t : {0.0f, 1.45f, 1.55f, 2.25f, 3.0f}) {
        SCOPED_TRACE(t);
        ASSERT_TRUE(schedule.Allows(t));
        schedule.Commit(t, 0.75f);
    }
    FireSchedule spammed(0.2f, 1.0f);
    int accepted = 0;
    for (int frame = 0; frame <= 600; ++frame) {
        const float t = static_cast<float>(frame) / 60.0f;
        if (spammed.Allows(t)) {
            spammed.Commit(t, 0.75f);
            ++accepted;
        }
    }
    EXPECT_LE(accepted, static_cast<int>(10.0f / 0.75f) + 2) << "a steady stream gains nothing from the catch-up";
}
