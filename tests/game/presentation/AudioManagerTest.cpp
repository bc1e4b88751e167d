/*
 * Tests the static sound calls of AudioManager against one manager, a pool of one-shot objects and
 * clips of silence. Positional sounds take an object from the pool and give it back once the clip
 * has played at its pitch, while flat sounds and music use the manager's own two sources. Time
 * moves only through Frames, in steps of 1/16 s, so the tests can check the exact frame in which
 * an object returns. The last tests cover music across a scene load and the single instance behind
 * the static calls.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PresentationFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/core/Random.h"
#include "game/content/OneShotAudioTemplate.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/PoolManager.h"

using namespace Ruckmoor;
using Engine::AudioSource;
using Engine::LogLevel;

namespace {

// The length follows from the sample count: 2 s at 8000 samples per second makes 16000 zero
// samples.
Engine::AudioClipPtr Silence(const char* name, float seconds) {
    return std::make_shared<const Engine::AudioClip>(name, 8000, std::vector<int16_t>(static_cast<size_t>(seconds * 8000)));
}

// Members are initialised in the order they are declared, so manager has to stay above music,
// which reads the source that MakeManager has just set.
struct AudioManagerFixture : Testing::PresentationFixture {
    Pool& pool = MakePool(OneShotAudioTemplate());
    AudioManager& manager = MakeManager("Audio");
    AudioSource& music = *manager.musicSource.Get();
    Engine::AudioClipPtr clip = Silence("Bang", 2);

    AudioManager& MakeManager(const char* name) {
        auto& obj = device.CreateObject(name);
        // Keeps the manager and its child sources alive through the scene load in the music test;
        // without it the checks after the load would have no manager left.
        obj.DontDestroyOnLoad();
        auto& m = obj.AddComponent<AudioManager>();
        m.musicSource = &device.CreateObject("Music", &obj).AddComponent<AudioSource>();
        m.musicSource->loop = true;
        m.audioSource = &device.CreateObject("Effects", &obj).AddComponent<AudioSource>();
        m.oneShotTemplate = &OneShotAudioTemplate();
        m.musicClips = {Silence("Menu", 4), Silence("Match", 4)};
        return m;
    }
    /// The source of the one-shot object handed out last.
    AudioSource& LastOneShot() { return *pool.active.back()->GetComponent<AudioSource>(); }
};

TEST_F(AudioManagerFixture, PositionalPitchIsDrawnAroundOneAndExactlyOneWithoutVariation) {
    struct Case {
        const char* name;
        float variation, low, high;
    };
    // With variation 0.1 the 200 draws must stay within 0.9 to 1.1 and also reach 0.95 or lower
    // and 1.05 or higher. With 0 the four limits meet at 1, so the pitch must be exactly 1.
    for (const Case& c : {Case{"variation 0.1", 0.1f, 0.9f, 1.1f}, Case{"no variation", 0, 1, 1}}) {
        SCOPED_TRACE(c.name);
        // Both start outside the possible range, so the first draw replaces them.
        float lowest = 10, highest = 0;
        for (int i = 0; i < 200; ++i) {
            AudioManager::Play3D(clip, {1, 2, 3}, c.variation);
            const AudioSource& s = LastOneShot();
            lowest = std::min(lowest, s.pitch);
            highest = std::max(highest, s.pitch);
            EXPECT_TRUE(s.isPlaying());
            EXPECT_EQ(s.transform().position(), Engine::Vec3(1, 2, 3));
        }
        EXPECT_GE(lowest, c.low);
        EXPECT_LE(highest, c.high);
        EXPECT_LE(lowest, c.low + c.variation / 2) << "the draw covers the range";
        EXPECT_GE(highest, c.high - c.variation / 2);
    }
}

TEST_F(AudioManagerFixture, ALowPitchKeepsItsOneShotUntilTheSlowedClipHasPlayed) {
    // a seed whose first draw sits at the very bottom of the range: the pitch is 0.9
    uint64_t seed = 0;
    while (Engine::Random(seed).Value() > 0.0005f) ++seed;
    // The same seed makes the device's generator repeat the draw found above. A value of at most
    // 0.0005 over a range 0.2 wide adds no more than 0.0001 to 0.9.
    device.random.Seed(seed);
    AudioManager::Play3D(clip, {}, 0.1f);
    AudioSource& s = LastOneShot();
    ASSERT_NEAR(s.pitch, 0.9f, 1e-3f);
    // Taken while the sound is active, because pool.active no longer lists the object after its
    // return.
    Engine::SceneObject& player = s.gameObject();
    Frames(35);  // 2.19 s: past the clip's own 2 s, short of 2 / 0.9 = 2.22 s
    EXPECT_TRUE(s.isPlaying()) << "the slowed sound is still playing";
    EXPECT_TRUE(pool.IsActive(player));
    // The 36th frame ends at 2.25 s, the first frame end past 2.22 s.
    Frames(1);
    EXPECT_FALSE(pool.IsActive(player)) << "back in the pool once the sound has played";
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioManagerFixture, SteadyPlayReusesTheOneShotObjects) {
    // The sounds start without a frame in between, so none can reuse another's object and the pool
    // has to grow to 64.
    for (int i = 0; i < 64; ++i) AudioManager::Play3D(clip, {}, 0.1f);
    EXPECT_EQ(pool.totalCount(), 64);
    for (int round = 0; round < 3; ++round) {
        // 40 frames are 2.5 s, longer than the 2.22 s that the slowest pitch of 0.9 needs.
        Frames(40);  // every sound of the last round has played
        EXPECT_TRUE(pool.active.empty());
        for (int i = 0; i < 64; ++i) AudioManager::Play3D(clip, {}, 0.1f);
        EXPECT_EQ(pool.totalCount(), 64) << "no new object in steady play";
    }
    // The first batch and three rounds of 64 make 256 sounds, while the instance count stays at
    // the 64 objects made at the start.
    EXPECT_EQ(AudioManager::OneShotsPlayed(), 256u);
    EXPECT_EQ(AudioManager::OneShotInstances(), 64);
}

TEST_F(AudioManagerFixture, WithoutAClipNothingHappens) {
    // A missing clip is an ordinary case: no object is taken, the counter stays at 0 and nothing
    // is logged.
    AudioManager::Play3D(nullptr, {}, 0.1f);
    AudioManager::Play2D(nullptr);
    EXPECT_EQ(pool.totalCount(), 0);
    EXPECT_FALSE(manager.audioSource->isPlaying());
    EXPECT_EQ(AudioManager::OneShotsPlayed(), 0u);
    EXPECT_TRUE(log->Texts(LogLevel::Warning).empty());
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());

    AudioManager::Play2D(clip);
    EXPECT_TRUE(manager.audioSource->isPlaying());
    EXPECT_EQ(manager.audioSource->clip, clip);
    EXPECT_EQ(pool.totalCount(), 0) << "flat sounds need no object of their own";
}

TEST_F(AudioManagerFixture, MusicPlaysByIndexOnlyOnAnEnabledSourceAndStopsAtEverySceneLoad) {
    EXPECT_EQ(AudioManager::MusicTrack(), -1);
    AudioManager::PlayMusic(1);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(music.clip, manager.musicClips[1]);
    EXPECT_EQ(AudioManager::MusicTrack(), 1);

    AudioManager::PlayMusic(2);  // out of range: ignored
    AudioManager::PlayMusic(-1);
    EXPECT_EQ(music.clip, manager.musicClips[1]);
    EXPECT_TRUE(music.isPlaying());

    // An empty scene is enough, since it is the load itself that has to stop the music. The frame
    // run afterwards lets the load take place before the checks.
    device.scenes.AddCodeScene("Next", [](Engine::Device&) {});
    device.scenes.LoadScene("Next");
    Frames(1);
    EXPECT_FALSE(music.isPlaying()) << "a scene load stops the music";
    EXPECT_EQ(AudioManager::MusicTrack(), -1);

    // With the source disabled the clip is still chosen, so only playback depends on the switch,
    // and no warning is logged.
    music.SetEnabled(false);  // the music switch is off
    AudioManager::PlayMusic(0);
    EXPECT_EQ(music.clip, manager.musicClips[0]);
    EXPECT_FALSE(music.isPlaying());
    EXPECT_TRUE(log->Texts(LogLevel::Warning).empty());
}

TEST_F(AudioManagerFixture, TheFirstManagerIsTheInstanceAndLaterOnesStayInert) {
    // The fixture has already made its manager, so this one comes second and must neither replace
    // it nor play along.
    AudioManager& second = MakeManager("Audio copy");
    EXPECT_EQ(AudioManager::GetInstance(), &manager);
    AudioManager::PlayMusic(0);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_FALSE(second.musicSource->isPlaying());

    // The frame after Destroy lets the removal finish. The instance then becomes null, and the
    // second manager does not move up to take its place.
    device.Destroy(manager.gameObject());
    Frames(1);
    EXPECT_EQ(AudioManager::GetInstance(), nullptr);
    AudioManager::PlayMusic(0);  // no instance: never an error
    AudioManager::Play3D(clip, {}, 0);
    EXPECT_FALSE(second.musicSource->isPlaying());
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
}

}  // namespace
