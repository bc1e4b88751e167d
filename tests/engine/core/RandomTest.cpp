/*
 * Draws from two equally seeded generators in lockstep to check that sequences repeat and that
 * values stay in range.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"

using namespace Engine;

TEST(RandomTest, RangesKeepTheirEndsAndRepeatForASeed) {
    Random a(42), b(42);
    std::set<int> ints;
    bool sawMin = false, sawMax = false;
    for (int i = 0; i < 20000; ++i) {
        const int v = a.Range(1, 4);
        ints.insert(v);
        EXPECT_EQ(v, b.Range(1, 4));
        const float f = a.Range(-1.0f, 1.0f);
        // The result is dropped, but the draw keeps b in step with a for the next comparison.
        b.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        const glm::vec2 p = a.InsideUnitCircle();
        b.InsideUnitCircle();
        ASSERT_LE(p.x * p.x + p.y * p.y, 1.0f);
        const float u = a.Value();
        b.Value();
        // About two hits are expected at each end (20000 * 1e-4), so the outcome depends on the
        // fixed seed and on the order of draws above.
        sawMin |= u < 1e-4f;
        sawMax |= u > 1 - 1e-4f;
    }
    EXPECT_EQ(ints, (std::set<int>{1, 2, 3}));  // the maximum is exclusive
    EXPECT_TRUE(sawMin && sawMax);
    EXPECT_EQ(a.Range(5, 5), 5);
}
