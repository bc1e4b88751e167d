#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/core/Device.h"

using namespace Engine;

namespace {

AudioClipPtr Silence(float seconds) {
    return std::make_shared<const AudioClip>("Test", 1000 * 8, std::vector<int16_t>(static_cast<size_t>(seconds * 8000)));
}

struct AudioFixture : ::testing::Test {
    Device device{DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt}};
    Device::Scope scope{device};
    AudioFixture() { AudioService::Install(device, nullptr); }
    AudioSource& Source(float seconds) {
        auto& s = device.CreateObject("Speaker").AddComponent<AudioSource>();
        s.clip = Silence(seconds);
        return s;
    }
    /// Frames of 0.125 s (exact in binary) until the source stops; the count of frames it was still playing after.
    int FramesPlaying(AudioSource& s, int limit = 100) {
        int n = 0;
        for (; n < limit && s.isPlaying(); ++n) device.RunFrame(0.125f);
        return n;
    }
};

}  // namespace

TEST_F(AudioFixture, HeadlessClipPlaysForItsLengthOverThePitch) {
    struct Case {
        const char* name;
        float seconds, pitch;
        int frames;
    };
    const Case cases[] = {
        {"2 s at pitch 1 ends on the 16th frame of 0.125 s", 2.0f, 1.0f, 16},
        {"2 s at pitch 2 ends twice as early", 2.0f, 2.0f, 8},
        {"2 s at pitch 0.5 takes twice as long", 2.0f, 0.5f, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AudioSource& s = Source(c.seconds);
        s.pitch = c.pitch;
        s.Play();
        EXPECT_TRUE(s.isPlaying());
        EXPECT_EQ(FramesPlaying(s), c.frames);
        EXPECT_EQ(s.time(), 0);
    }
}

TEST_F(AudioFixture, LoopsDisabledSourcesAndTheGlobalVolume) {
    AudioSource& music = Source(1.0f);
    music.loop = true;
    music.Play();
    EXPECT_EQ(FramesPlaying(music, 35), 35) << "a loop never ends";
    EXPECT_NEAR(music.time(), 0.375f, 1e-3f);
    music.SetEnabled(false);  // the music switch: a disabled source is silent
    EXPECT_FALSE(music.isPlaying());
    auto log = device.log.Capture();
    music.Play();
    EXPECT_FALSE(music.isPlaying());
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Audio: cannot play a disabled audio source"));
    music.SetEnabled(true);
    music.Play();
    music.Play();  // again: from the start
    EXPECT_EQ(music.time(), 0);
    EXPECT_EQ(music.playCount(), 3u) << "the refused Play does not count";

    AudioListener::SetVolume(0.25f);
    EXPECT_EQ(AudioListener::volume(), 0.25f);
    AudioListener::SetVolume(3);
    EXPECT_EQ(AudioListener::volume(), 1);
    AudioListener::SetVolume(std::nanf(""));
    EXPECT_EQ(AudioListener::volume(), 0);
}

TEST(AudioSynth, MakesEveryClipOnceWithItsLength) {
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

TEST(OpenAl, NullOutputDeviceMixesOurSources) {
    setenv("ALSOFT_DRIVERS", "null", 1);  // OpenAL Soft's "No Output" device: a real mixer, no card
    Device device(DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt});
    Device::Scope scope(device);
    auto backend = OpenAlBackend::Open();
    if (!backend) GTEST_SKIP() << "OpenAL Soft has no null driver here";
    AudioService::Install(device, std::move(backend));
    auto& listener = device.CreateObject("Listener").AddComponent<AudioListener>();
    (void)listener;
    auto& s = device.CreateObject("Gun").AddComponent<AudioSource>();
    s.clip = AudioSynth::Shot();
    s.spatialBlend = 1;
    s.Play();
    for (int i = 0; i < 3; ++i) device.RunFrame(0.05f);
    EXPECT_TRUE(s.isPlaying());
    for (int i = 0; i < 3; ++i) device.RunFrame(0.05f);
    EXPECT_FALSE(s.isPlaying()) << "0.18 s has passed";
    device.Destroy(s.gameObject());
    device.RunFrame(0.05f);
}
