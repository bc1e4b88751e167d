// The game's sounds and music loops: each made once under its name, audible, and each loop
// without a click where it repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSynth.h"
#include "game/content/GameSounds.h"
#include "tests/engine/audio/WaveChecks.h"

using namespace Engine;
using namespace Engine::AudioSynth;
using Engine::Testing::JoinsSmoothly;
using Engine::Testing::Peak;

namespace {

struct GameSoundsTest : ::testing::Test {
    void SetUp() override { Ruckmoor::GameSounds::RegisterGameSounds(); }
};

TEST_F(GameSoundsTest, MakesEveryClipOnceWithItsLength) {
    struct Case {
        const char* name;
        float seconds;
    };
    // the music: 8 bars of 4 beats at 84 and at 128 beats a minute
    for (const Case& c : {Case{"Shot", 0.18f}, Case{"Hit", 0.12f}, Case{"Explosion", 0.9f}, Case{"Pickup", 0.3f},
                          Case{"Flag", 0.96f}, Case{"MenuMusic", 32 * 60 / 84.0f}, Case{"MatchMusic", 32 * 60 / 128.0f}}) {
        SCOPED_TRACE(c.name);
        AudioClipPtr clip = AudioSynth::Find(c.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name(), c.name);
        EXPECT_NEAR(clip->length(), c.seconds, 1e-3f);
        EXPECT_EQ(clip->samples().size(), clip->sampleCount());
        EXPECT_EQ(AudioSynth::Find(c.name), clip) << "shared, not made again";
        int16_t peak = 0;
        for (int16_t v : clip->samples()) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(v)));
        EXPECT_GT(peak, 3000) << "audible";
    }
    EXPECT_EQ(AudioSynth::Find("Nope"), nullptr);
}

TEST_F(GameSoundsTest, TheMusicLoopsWithoutAClick) {
    for (const char* name : {"MenuMusic", "MatchMusic"}) {
        SCOPED_TRACE(name);
        const std::vector<int16_t>& v = Find(name)->samples();
        const int peak = Peak(v);
        EXPECT_GT(peak, 20000);
        EXPECT_TRUE(JoinsSmoothly(v));
        // sound throughout: no second of the loop is near silence
        for (size_t second = 0; second + kSampleRate <= v.size(); second += kSampleRate) {
            const auto begin = v.begin() + static_cast<std::ptrdiff_t>(second);
            EXPECT_GT(Peak(std::vector<int16_t>(begin, begin + kSampleRate)), peak / 8) << "second " << second / kSampleRate;
        }
    }
}

TEST_F(GameSoundsTest, TheEffectsSoundDifferentFromEachOther) {
    // length and brightness (zero crossings per second) tell the effects apart; every pair differs
    // by a quarter in at least one of them
    struct Features {
        const char* name;
        float length, crossings;
    };
    std::vector<Features> all;
    for (const char* name : {"Shot", "Hit", "Explosion", "Pickup", "Flag"}) {
        const AudioClipPtr clip = Find(name);
        const std::vector<int16_t>& v = clip->samples();
        int crossings = 0;
        for (size_t i = 1; i < v.size(); ++i) crossings += (v[i] >= 0) != (v[i - 1] >= 0);
        all.push_back({name, clip->length(), static_cast<float>(crossings) / clip->length()});
    }
    auto apart = [](float a, float b) { return std::abs(a - b) >= 0.25f * std::max(a, b); };
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t k = i + 1; k < all.size(); ++k)
            EXPECT_TRUE(apart(all[i].length, all[k].length) || apart(all[i].crossings, all[k].crossings))
                << all[i].name << " and " << all[k].name;
}

}  // namespace
