// The presentation pieces as the scene files set them up: the audio manager and the debug overlay
// from the menu, surviving into the match; the follow camera and the effect pools of the match.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSynth.h"
#include "engine/render/Camera.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/FollowTarget.h"
#include "game/presentation/Pool.h"
#include "game/presentation/PoolManager.h"
#include "game/ui/DebugGui.h"
#include "tests/game/GameTestWorld.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::GameTestWorld;
using Engine::LogLevel;

namespace {

int Count(Engine::Device& d, std::string_view name) {
    int n = 0;
    for (Engine::SceneObject* obj : d.AllObjects()) n += obj->name() == name;
    return n;
}

const Pool* PoolOf(std::string_view templateName) {
    for (const auto& [prefab, pool] : PoolManager::Pools())
        if (prefab->name() == templateName) return pool.Get();
    return nullptr;
}

TEST(SceneContentTest, TheMenusAudioManagerAndOverlaySurviveIntoTheMatchWithItsCameraAndEffectPools) {
    GameTestWorld world(0);
    Engine::Device& host = world.host();
    AudioManager* manager = GameTestWorld::On(host, [] { return AudioManager::GetInstance(); });
    GameTestWorld::On(host, [&] {
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(manager->musicClips.size(), 2u);
        EXPECT_EQ(manager->musicClips[0], Engine::AudioSynth::Find("MenuMusic"));
        EXPECT_EQ(manager->musicClips[1], Engine::AudioSynth::Find("MatchMusic"));
        ASSERT_NE(manager->oneShotTemplate, nullptr);
        EXPECT_EQ(manager->oneShotTemplate->name(), "OneShotAudio");
        EXPECT_TRUE(manager->musicSource && manager->audioSource);
        EXPECT_TRUE(manager->musicSource->loop);
        auto* overlay = host.FindObject("DebugGui")->GetComponent<DebugGui>();
        ASSERT_NE(overlay, nullptr);
        EXPECT_FALSE(overlay->DebugModeOn);
        AudioManager::PlayMusic(0);
        EXPECT_EQ(AudioManager::MusicTrack(), 0);
    });

    world.HostOffline();
    GameTestWorld::On(host, [&] {
        EXPECT_EQ(AudioManager::GetInstance(), manager) << "the menu's manager lives on";
        EXPECT_EQ(AudioManager::MusicTrack(), -1) << "the load stopped the menu music";
        EXPECT_EQ(Count(host, "Persistent"), 1);
        Engine::Camera* cam = Engine::Camera::main();
        ASSERT_NE(cam, nullptr);
        auto* follow = cam->gameObject().GetComponent<FollowTarget>();
        ASSERT_NE(follow, nullptr);
        EXPECT_EQ(follow->camTransform, &cam->transform());
        Engine::Transform* listener = cam->transform().Find("AudioListener");
        ASSERT_NE(listener, nullptr);
        EXPECT_NE(listener->gameObject().GetComponent<Engine::AudioListener>(), nullptr);
        for (const char* pooled : {"OneShotAudio", "MuzzleFlash", "HitSparks", "Explosion"}) {
            const Pool* pool = PoolOf(pooled);
            ASSERT_NE(pool, nullptr) << pooled;
            EXPECT_GT(pool->totalCount(), 0) << pooled << " is preloaded";
        }
        const int preloaded = AudioManager::OneShotInstances();
        AudioManager::Play3D(Engine::AudioSynth::Find("Shot"), {1, 0, 1}, 0.1f);
        EXPECT_EQ(AudioManager::OneShotsPlayed(), 1u);
        EXPECT_EQ(AudioManager::OneShotInstances(), preloaded);
    });
    EXPECT_TRUE(world.log(0).Texts(LogLevel::Error).empty()) << world.log(0).Texts(LogLevel::Error).front();
}

}  // namespace
