#include <gtest/gtest.h>

#include "engine/core/Device.h"
#include "engine/fx/ParticleSystem.h"

using namespace Engine;

namespace {
struct Particles : ::testing::Test {
    Device device{DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt}};
    Device::Scope scope{device};
    ParticleSystem& Make(bool play) {
        auto& obj = device.CreateObject("Explosion");
        auto& p = obj.AddComponent<ParticleSystem>();
        p.playOnAwake = false;
        if (play) p.Play();
        return p;
    }
    std::vector<Billboard> Drawn(const ParticleSystem& p) {
        std::vector<Billboard> out;
        p.CollectBillboards(out);
        return out;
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
    for (int i = 0; i < 4; ++i) device.RunFrame(0.125f);  // 0.5 s: the burst has just died, 20 emitted
    EXPECT_EQ(p.particleCount(), 20u);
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
    p.startColor = glm::vec4(team.x, team.y, team.z, p.startColor.w);
    p.burst = 3;
    p.Play();
    const auto drawn = Drawn(p);
    ASSERT_EQ(drawn.size(), 8u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(drawn[i].color, glm::vec4(1, 1, 1, 0.8f));
    for (size_t i = 5; i < 8; ++i) EXPECT_EQ(drawn[i].color, glm::vec4(0.2f, 0.4f, 1, 0.8f));
    device.RunFrame(0.5f);
    EXPECT_NEAR(Drawn(p)[0].color.w, 0.4f, 1e-5f) << "half-way through its life a particle is half as opaque";
}

TEST_F(Particles, AFixedSeedRepeatsTheSameParticlesAndTheCapHolds) {
    ParticleSystem& a = Make(false);
    ParticleSystem& b = Make(false);
    for (ParticleSystem* p : {&a, &b}) {
        p->randomSeed = 42;
        p->burst = 500;
        p->maxParticles = 300;
        p->Play();
    }
    device.RunFrame(0.1f);
    ASSERT_EQ(a.particleCount(), 300u);
    const auto da = Drawn(a), db = Drawn(b);
    for (size_t i = 0; i < da.size(); ++i) ASSERT_EQ(da[i].position, db[i].position);
    a.Stop(true);
    EXPECT_EQ(a.particleCount(), 0u);
    EXPECT_FALSE(a.isPlaying());
}
