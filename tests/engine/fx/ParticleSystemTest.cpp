/*
 * Plays particle systems on a Device stepped by hand and checks counts, colours and motion through
 * the billboards they hand over for drawing. A test sets the fields, calls Play, which releases
 * the burst at once, and then runs frames to age the particles. The billboards are expected oldest
 * first, which is how the tests tell an earlier burst from a later one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "FxFixture.h"
#include "engine/fx/ParticleSystem.h"

using namespace Engine;

namespace {
struct Particles : Testing::FxFixture {
    ParticleSystem& Make(bool play) {
        auto& obj = device.CreateObject("Explosion");
        auto& p = obj.AddComponent<ParticleSystem>();
        // Turned off so that nothing is emitted until a test has set its fields and calls Play.
        p.playOnAwake = false;
        if (play) p.Play();
        return p;
    }
};
}  // namespace

TEST_F(Particles, EmitsForItsDurationThenRunsOut) {
    ParticleSystem& p = Make(false);
    p.duration = 1;
    p.rateOverTime = 40;
    p.burst = 10;
    p.startLifetime = 0.5f;
    p.Play();
    EXPECT_EQ(p.particleCount(), 10u);
    // An eighth of a second is exact in binary, so the sums meet the lifetime and the duration
    // without rounding error and the counts can be compared exactly.
    for (int i = 0; i < 4; ++i) device.RunFrame(0.125f);  // 0.5 s: the burst has just died, 20 emitted
    EXPECT_EQ(p.particleCount(), 20u);
    // One second has passed and emission is over, but what was emitted in the second half is still
    // within its 0.5 s lifetime. The next four frames use that up.
    for (int i = 0; i < 4; ++i) device.RunFrame(0.125f);
    EXPECT_FALSE(p.isEmitting());
    EXPECT_TRUE(p.isPlaying()) << "the last particles still live";
    for (int i = 0; i < 4; ++i) device.RunFrame(0.125f);
    EXPECT_EQ(p.particleCount(), 0u);
    EXPECT_FALSE(p.isPlaying());
}

TEST_F(Particles, ReplacedStartColourKeepsItsAlphaAndOnlyNewParticlesTakeIt) {
    ParticleSystem& p = Make(false);
    p.startColor = glm::vec4(1, 1, 1, 0.8f);
    p.burst = 5;
    p.rateOverTime = 0;
    p.Play();
    // a team tint: new red, green and blue with the alpha the system had
    const glm::vec4 team(0.2f, 0.4f, 1, 0.2f);
    // Takes the alpha of 0.8 from the system and drops the 0.2 of the team colour.
    p.startColor = glm::vec4(team.x, team.y, team.z, p.startColor.w);
    p.burst = 3;
    // Playing again without a stop keeps the living particles, so 3 join the 5 already there.
    p.Play();
    const auto drawn = Drawn(p);
    ASSERT_EQ(drawn.size(), 8u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(drawn[i].color, glm::vec4(1, 1, 1, 0.8f));
    for (size_t i = 5; i < 8; ++i) EXPECT_EQ(drawn[i].color, glm::vec4(0.2f, 0.4f, 1, 0.8f));
    device.RunFrame(0.5f);
    // The expected 0.4 is 0.8 * (1 - 0.5). The test sets no lifetime, so it relies on the default
    // being one second.
    EXPECT_NEAR(Drawn(p)[0].color.w, 0.4f, 1e-5f) << "half-way through its life a particle is half as opaque";
}

TEST_F(Particles, AFixedSeedRepeatsTheSameParticlesAndTheCapHolds) {
    ParticleSystem& a = Make(false);
    ParticleSystem& b = Make(false);
    for (ParticleSystem* p : {&a, &b}) {
        // The seed has to be set before Play, because the burst is released inside that call.
        p->randomSeed = 42;
        p->burst = 500;
        p->maxParticles = 300;
        p->Play();
    }
    device.RunFrame(0.1f);
    ASSERT_EQ(a.particleCount(), 300u);
    const auto da = Drawn(a), db = Drawn(b);
    for (size_t i = 0; i < da.size(); ++i) ASSERT_EQ(da[i].position, db[i].position);
    // With true, the living particles are removed at once as well and do not run out their lives.
    a.Stop(true);
    EXPECT_EQ(a.particleCount(), 0u);
    EXPECT_FALSE(a.isPlaying());
}

TEST_F(Particles, ATintSetJustAfterPlayColoursTheBurstButNotOlderParticles) {
    ParticleSystem& p = Make(false);
    p.burst = 4;
    p.rateOverTime = 0;
    p.startLifetime = 2;
    p.Play();
    device.RunFrame(0.1f);
    p.Play();  // handed out again: a new burst joins the four that have lived a frame
    // Unlike a plain assignment to startColor, this call also recolours the burst just released.
    // The four older particles have lived through a frame and keep their colour.
    p.SetStartColor(glm::vec4(0, 0, 1, 0.5f));
    const auto drawn = Drawn(p);
    ASSERT_EQ(drawn.size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(drawn[i].color.z == 1 && drawn[i].color.x == 0, i >= 4) << i;
}

TEST_F(Particles, OverItsLifeAParticleFadesInGrowsCoolsAndSlows) {
    ParticleSystem& p = Make(false);
    p.randomSeed = 3;
    p.burst = 1;
    p.startLifetime = 1;
    p.startSize = 2;
    p.startSpeed = 4;
    p.startColor = glm::vec4(1, 0.5f, 0, 1);
    p.endSizeScale = 3;
    p.endTint = Vec3(0.5f);
    p.whiteHot = 1;
    p.fadeIn = 0.5f;
    p.drag = 2;
    p.upwardsOnly = true;
    p.Play();
    struct Age {
        float at;
        float size, red, green, alpha;
    };
    // size grows as 1 - (1 - t)^2 towards 3x; white fades as (1 - t)^2 off a colour that is
    // tinted towards half; alpha fades in over the first half of the life, then out
    std::vector<Vec3> positions;
    // Worked for t = 0.25: the white share is 0.75^2 = 0.5625 and the growth 1 - 0.5625 = 0.4375,
    // so the size is 2 + 4 * 0.4375 = 3.75. The tint takes red to 1 - 0.5 * 0.25 = 0.875, and
    // mixing in the white gives 0.875 * 0.4375 + 0.5625, about 0.945. Alpha is 0.25 / 0.5 from
    // fading in times 0.75 from fading out, which is 0.375.
    for (const Age& a : {Age{0, 2, 1, 1, 0}, Age{0.25f, 2 + 4 * 0.4375f, 0.875f * 0.4375f + 0.5625f, 0.4375f * 0.4375f + 0.5625f, 0.375f},
                         Age{0.5f, 2 + 4 * 0.75f, 0.75f * 0.75f + 0.25f, 0.375f * 0.75f + 0.25f, 0.5f}}) {
        SCOPED_TRACE(a.at);
        // The first sample is taken straight after Play, at age zero, where alpha is still 0.
        if (a.at > 0) device.RunFrame(0.25f);
        const Billboard b = Drawn(p).at(0);
        EXPECT_NEAR(b.size, a.size, 1e-4f);
        EXPECT_NEAR(b.color.x, a.red, 1e-4f);
        EXPECT_NEAR(b.color.y, a.green, 1e-4f);
        EXPECT_NEAR(b.color.w, a.alpha, 1e-4f);
        EXPECT_GE(b.position.y, 0) << "upwards only: a dome over the floor";
        positions.push_back(b.position);
    }
    // Comparing the distances covered in two equal intervals cancels the start speed, so the ratio
    // depends on the drag alone: e^-0.5, about 0.607.
    const float first = glm::length(positions[1] - positions[0]), second = glm::length(positions[2] - positions[1]);
    EXPECT_NEAR(second / first, std::exp(-2 * 0.25f), 1e-3f) << "drag 2/s slows it by e^-0.5 each quarter second";
}
