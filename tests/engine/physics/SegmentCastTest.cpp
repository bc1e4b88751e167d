// The closed-form segment tests behind line tests, one table per shape kind.
#include <gtest/gtest.h>

#include <optional>

#include "engine/physics/SegmentCast.h"

using namespace Engine;

namespace {

// One row of a table: a segment from origin to origin + delta, and where it should enter the
// shape.
struct Case {
    const char* name;
    Vec3 origin, delta;
    // The fraction is a share of delta, not a length: a line from z = -5 with delta 10 meets a
    // face at z = -2 after 3 / 10 = 0.3.
    std::optional<float> fraction;  ///< none: no entry
    Vec3 normal{0};
};

// Runs one row against a shape centred at the origin. Presence is compared first and a miss
// returns early, so neither optional is read while empty and the normal of a row without an entry
// is ignored.
void Check(const ColliderShape& shape, const Case& c) {
    SCOPED_TRACE(c.name);
    const auto hit = SegmentEnters(shape, c.origin, c.delta);
    ASSERT_EQ(hit.has_value(), c.fraction.has_value());
    if (!hit) return;
    EXPECT_NEAR(hit->fraction, *c.fraction, 1e-5f);
    EXPECT_NEAR(hit->normal.x, c.normal.x, 1e-5f);
    EXPECT_NEAR(hit->normal.y, c.normal.y, 1e-5f);
    EXPECT_NEAR(hit->normal.z, c.normal.z, 1e-5f);
}

TEST(SegmentCast, Box) {
    const ColliderShape box{.kind = ColliderShape::Kind::Box, .halfExtents = Vec3(1, 1, 2)};
    // A line is inside the box only while it is inside all three pairs of faces, so the latest
    // crossing decides. The slanted line passes z = -2 at 1/3 and x = -1 at 2/3, hence 2/3 and the
    // x normal. The line past the corner leaves the z range at 1/3, before it enters the x range
    // at 2/3.
    const Case cases[] = {
        {"enters the near face", Vec3(0, 0, -5), Vec3(0, 0, 10), 0.3f, Vec3(0, 0, -1)},
        {"enters a side face from +x", Vec3(5, 0.5f, 0), Vec3(-10, 0, 0), 0.4f, Vec3(1, 0, 0)},
        {"a slanted line enters the face it crosses last", Vec3(-3, 0, -3), Vec3(3, 0, 3), 2.0f / 3.0f, Vec3(-1, 0, 0)},
        {"ends before the box", Vec3(0, 0, -5), Vec3(0, 0, 2.9f), std::nullopt},
        {"starts inside", Vec3(0, 0, 0), Vec3(0, 0, 10), std::nullopt},
        {"parallel to a face, outside it", Vec3(0, 1.5f, -5), Vec3(0, 0, 10), std::nullopt},
        {"points away", Vec3(0, 0, 5), Vec3(0, 0, 10), std::nullopt},
        {"passes a corner by", Vec3(-3, 0, -1), Vec3(3, 0, -3), std::nullopt},
    };
    for (const Case& c : cases) Check(box, c);
}

TEST(SegmentCast, Sphere) {
    const ColliderShape sphere{.kind = ColliderShape::Kind::Sphere, .radius = 1};
    // Off centre by 0.6, the surface is at z = -sqrt(1 - 0.36) = -0.8, so the line covers 3 - 0.8
    // = 2.2 of its 6. With radius 1 that contact point is also the normal.
    const Case cases[] = {
        {"enters head on", Vec3(0, 0, -3), Vec3(0, 0, 6), 1.0f / 3.0f, Vec3(0, 0, -1)},
        {"enters off centre", Vec3(0.6f, 0, -3), Vec3(0, 0, 6), (3 - 0.8f) / 6, Vec3(0.6f, 0, -0.8f)},
        {"passes beside", Vec3(1.5f, 0, -3), Vec3(0, 0, 6), std::nullopt},
        {"starts inside", Vec3(0, 0.5f, 0), Vec3(0, 0, 6), std::nullopt},
        {"ends before it", Vec3(0, 0, -3), Vec3(0, 0, 1.5f), std::nullopt},
    };
    for (const Case& c : cases) Check(sphere, c);
}

TEST(SegmentCast, Capsule) {
    // radius 0.5, 2 long: the caps' centres sit at y = +-0.5
    const ColliderShape capsule{.kind = ColliderShape::Kind::Capsule, .radius = 0.5f, .height = 2};
    const Case cases[] = {
        {"enters the side", Vec3(-3, 0, 0), Vec3(6, 0, 0), 2.5f / 6, Vec3(-1, 0, 0)},
        {"enters the top cap from above", Vec3(0, 3, 0), Vec3(0, -6, 0), 2.0f / 6, Vec3(0, 1, 0)},
        {"a level line above the side meets the cap", Vec3(-3, 0.9f, 0), Vec3(6, 0, 0), 2.7f / 6, Vec3(-0.6f, 0.8f, 0)},
        {"along the axis beside it meets the cap", Vec3(0.3f, 3, 0), Vec3(0, -6, 0), 2.1f / 6, Vec3(0.6f, 0.8f, 0)},
        {"along the axis, too far out", Vec3(0.6f, 3, 0), Vec3(0, -6, 0), std::nullopt},
        {"starts inside the side", Vec3(0.2f, 0.3f, 0), Vec3(6, 0, 0), std::nullopt},
        {"starts inside a cap", Vec3(0, -0.8f, 0), Vec3(6, 0, 0), std::nullopt},
        {"passes under the bottom cap", Vec3(-3, -1.1f, 0), Vec3(6, 0, 0), std::nullopt},
    };
    for (const Case& c : cases) Check(capsule, c);
}

}  // namespace
