#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSynth.h"
#include "engine/audio/Sequencer.h"
#include "tests/engine/audio/WaveChecks.h"

using namespace Engine;
using namespace Engine::AudioSynth;
using Engine::Testing::JoinsSmoothly;
using Engine::Testing::Peak;

namespace {

TEST(Sequencer, ALoopIsItsBarsAndCarriesTheLastTailIntoItsStart) {
    Sequencer s(120, 1);  // one bar of 2 s
    s.Add({3, 1, 60, 1, Instrument::Pad});  // the last beat, held to the very end: its release wraps
    const AudioClipPtr loop = s.Render("Loop", kSampleRate, Sequencer::Ending::Loop);
    const std::vector<int16_t>& a = loop->samples();
    ASSERT_EQ(a.size(), static_cast<size_t>(2 * kSampleRate));
    const int peak = Peak(a);
    EXPECT_GT(peak, 20000);
    EXPECT_GT(std::abs(a[100]), peak / 20) << "the tail sounds at the start";
    EXPECT_TRUE(JoinsSmoothly(a)) << "no jump where the loop repeats";
    EXPECT_EQ(a[static_cast<size_t>(kSampleRate)], 0) << "silence between the tail and the note";

    const AudioClipPtr once = s.Render("Once", kSampleRate, Sequencer::Ending::Once);
    const std::vector<int16_t>& b = once->samples();
    EXPECT_GT(b.size(), a.size()) << "played once, the tail follows the bar";
    EXPECT_EQ(b.front(), 0);
    EXPECT_EQ(b.back(), 0) << "and fades to silence";
}

TEST(Sequencer, NotesStartAndEndWithoutAClick) {
    for (Instrument instrument : {Instrument::Bass, Instrument::Lead, Instrument::Pad, Instrument::Pluck, Instrument::Kick}) {
        SCOPED_TRACE(static_cast<int>(instrument));
        Sequencer s(60, 1);
        s.Add({1, 1, 57, 1, instrument});
        const AudioClipPtr clip = s.Render("Note", kSampleRate, Sequencer::Ending::Once);
        const std::vector<int16_t>& v = clip->samples();
        const size_t start = kSampleRate;  // beat 1 at 60 beats a minute
        const int peak = Peak(v);
        ASSERT_GT(peak, 0);
        EXPECT_LT(std::abs(v[start]), peak / 50);
        EXPECT_LT(std::abs(v[start + 1]), peak / 10);
        EXPECT_EQ(v.back(), 0);
    }
}

TEST(AudioSynth, ARenderIsTheSameEachRunAndClampedToFullScale) {
    const auto wave = [](float t, SynthNoise& n) { return 3.0f * n.Next() * Decay(t, 10); };
    const AudioClipPtr a = Render("Loud", 0.1f, wave);
    const AudioClipPtr b = Render("Loud", 0.1f, wave);
    ASSERT_EQ(a->samples().size(), static_cast<size_t>(0.1f * kSampleRate));
    EXPECT_EQ(a->samples(), b->samples()) << "the noise starts from the same seed";
    EXPECT_EQ(Peak(a->samples()), 32000) << "three times full scale is clamped";
    EXPECT_FLOAT_EQ(Decay(0, 10), 1);
}

TEST(AudioSynth, ANamedClipIsMadeOnceOnFirstUseAndANameBelongsToOneMaker) {
    static int makes = 0;
    AudioClipPtr (*make)() = [] {
        ++makes;
        return Render("Beep", 0.05f, [](float, SynthNoise&) { return 0.5f; });
    };
    ASSERT_TRUE(Register("Beep", make));
    EXPECT_EQ(makes, 0) << "nothing is made before it is asked for";
    const AudioClipPtr clip = Find("Beep");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "Beep");
    EXPECT_EQ(Find("Beep"), clip) << "shared, not made again";
    EXPECT_EQ(makes, 1);
    EXPECT_FALSE(Register("Beep", make)) << "the name is taken";
    EXPECT_EQ(Find("Nope"), nullptr);
}

TEST(AudioClip, ALazyClipKnowsItsLengthAndRendersOnce) {
    int renders = 0;
    AudioClip clip("Later", 8000, 16000, [&] {
        ++renders;
        return std::vector<int16_t>(100, 7);  // short: padded with silence to the told length
    });
    EXPECT_FLOAT_EQ(clip.length(), 2);
    EXPECT_EQ(renders, 0);
    EXPECT_EQ(clip.samples().size(), 16000u);
    EXPECT_EQ(clip.samples()[99], 7);
    EXPECT_EQ(clip.samples()[100], 0);
    EXPECT_EQ(renders, 1);
}

}  // namespace
