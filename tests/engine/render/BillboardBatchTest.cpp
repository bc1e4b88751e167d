#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/render/BillboardBatch.h"

using namespace Engine;

namespace {
// a camera at the origin looking along +z
const BillboardBatch::View kView{Vec3(0), Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 1, 0)};
constexpr int kFloats = BillboardBatch::kFloatsPerVertex;

Vec3 Corner(const BillboardBatch& batch, size_t vertex) {
    const float* v = &batch.vertices()[vertex * kFloats];
    return {v[0], v[1], v[2]};
}
float Field(const BillboardBatch& batch, size_t vertex, int field) { return batch.vertices()[vertex * kFloats + field]; }
}  // namespace

TEST(BillboardBatch, DrawsFarthestFirstAndLeavesOutWhatIsBehindTheCamera) {
    std::vector<Billboard> sprites{{Vec3(0, 0, 5), 1, glm::vec4(1)}, {Vec3(0, 0, -3), 1, glm::vec4(1)},
                                   {Vec3(1, 0, 20), 1, glm::vec4(0.5f)}, {Vec3(-1, 0, 5), 1, glm::vec4(0.25f)}};
    BillboardBatch batch;
    batch.Build(sprites, kView);
    ASSERT_EQ(batch.vertexCount(), 18u) << "three quads; the one behind the camera is left out";
    // the quads' centres (mean of their six corners) in drawing order
    std::vector<Vec3> centres;
    for (size_t q = 0; q < 3; ++q) {
        Vec3 sum(0);
        for (size_t v = 0; v < 6; ++v) sum += Corner(batch, q * 6 + v);
        centres.push_back(sum / 6.0f);
    }
    // (pulled towards the camera, the side ones move in a little)
    EXPECT_NEAR(centres[0].x, 1, 0.05f) << "the farthest first";
    EXPECT_NEAR(centres[1].x, 0, 1e-4f) << "equal depths keep their order";
    EXPECT_NEAR(centres[2].x, -1, 0.1f);
    EXPECT_LT(centres[1].z, 5) << "a round sprite is pulled towards the camera, so the floor does not cut it";
    EXPECT_EQ(Field(batch, 12, 3), 0.25f) << "colour travels with its sprite";
}

TEST(BillboardBatch, StreaksStretchAcrossTheViewAndTurnRoundWhenSeenEndOn) {
    struct Case {
        const char* name;
        Vec3 stretch;
        bool streak;
        float length;  ///< extent of the quad along its first axis
    };
    for (const Case& c : {Case{"across the view", Vec3(2, 0, 0), true, 2 + 0.2f},
                          Case{"end on", Vec3(0, 0, 2), false, 0.2f}, Case{"round", Vec3(0), false, 0.2f}}) {
        SCOPED_TRACE(c.name);
        Billboard b{Vec3(0, 0, 10), 0.2f, glm::vec4(1), c.stretch, BillboardShape::Spark, BillboardBlend::Additive};
        BillboardBatch batch;
        batch.Build({b}, kView);
        ASSERT_EQ(batch.vertexCount(), 6u);
        EXPECT_EQ(Field(batch, 0, 9) >= 4, c.streak) << "shape marks a streak";
        EXPECT_GE(Field(batch, 0, 10), 2) << "seed marks additive sprites";
        // corners 0 and 1 differ in u only: their distance is the quad's extent along u (a streak
        // counts only its part across the line of sight, a little less than its length)
        EXPECT_NEAR(glm::length(Corner(batch, 1) - Corner(batch, 0)), c.length, 0.02f);
        if (c.streak) {
            EXPECT_NEAR(Corner(batch, 1).x, 0.1f, 0.02f) << "the head end reaches just past the sprite's position";
            EXPECT_NEAR(Corner(batch, 0).x, -2.1f, 0.02f) << "and the tail back along the streak";
        }
    }
}
