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
    s.clip = AudioSynth::Render("Shot", 0.18f, [](float t, AudioSynth::SynthNoise& n) { return n.Next() * AudioSynth::Decay(t, 22); });
    s.spatialBlend = 1;
    s.Play();
    for (int i = 0; i < 3; ++i) device.RunFrame(0.05f);
    EXPECT_TRUE(s.isPlaying());
    for (int i = 0; i < 3; ++i) device.RunFrame(0.05f);
    EXPECT_FALSE(s.isPlaying()) << "0.18 s has passed";
    device.Destroy(s.gameObject());
    device.RunFrame(0.05f);
}
