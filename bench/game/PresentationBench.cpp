// Per-frame cost of the presentation pieces a match runs every frame: 64 positional one-shots
// kept playing through the audio manager and its pool, and the follow camera with 20 billboards.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Device.h"
#include "engine/render/Camera.h"
#include "game/content/GameSounds.h"
#include "game/content/OneShotAudioTemplate.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/FollowTarget.h"
#include "game/presentation/Pool.h"
#include "game/presentation/UIBillboard.h"

using namespace Ruckmoor;

namespace {

constexpr float kDt = 1.0f / 60;

Engine::DeviceConfig Quiet() { return Engine::DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt}; }

// 64 sounds always playing: each frame the ones that have finished are replaced. Reported per
// frame, with the objects the one-shot pool had to make after the warm-up (must stay 0).
void BM_SixtyFourPositionalOneShots(benchmark::State& state) {
    constexpr int kConcurrent = 64;
    Engine::Device device(Quiet());
    Engine::Device::Scope scope(device);
    Engine::AudioService::Install(device, nullptr);
    device.BeginConstruction();
    auto& pool = device.CreateObject("Pool OneShotAudio").AddComponent<Pool>();
    pool.prefab = &OneShotAudioTemplate();
    pool.preLoad = kConcurrent;
    auto& managerObject = device.CreateObject("AudioManager");
    auto& manager = managerObject.AddComponent<AudioManager>();
    manager.audioSource = &device.CreateObject("Effects", &managerObject).AddComponent<Engine::AudioSource>();
    manager.oneShotTemplate = &OneShotAudioTemplate();
    device.EndConstruction();
    const Engine::AudioClipPtr shot = GameSounds::Shot();
    int played = 0;
    auto frame = [&] {
        for (int i = static_cast<int>(pool.active.size()); i < kConcurrent; ++i, ++played) {
            const float angle = static_cast<float>(played) * 0.7f;
            AudioManager::Play3D(shot, {std::cos(angle) * 10, 0, std::sin(angle) * 10}, 0.1f);
        }
        device.RunFrame(kDt);
    };
    for (int i = 0; i < 120; ++i) frame();  // warm-up: every pooled object has been used
    const int made = pool.totalCount();
    for (auto _ : state) frame();
    state.counters["newObjects"] = pool.totalCount() - made;
    if (pool.totalCount() != made) state.SkipWithError("the one-shot pool made objects in steady play");
}
BENCHMARK(BM_SixtyFourPositionalOneShots)->Unit(benchmark::kMicrosecond);

// The chase camera following a turning, moving target, and 20 overhead labels facing it and
// scaling with their distance.
void BM_FollowTargetAndTwentyBillboards(benchmark::State& state) {
    Engine::Device device(Quiet());
    Engine::Device::Scope scope(device);
    auto& target = device.CreateObject("Turret");
    auto& cameraObject = device.CreateObject("Main Camera");
    cameraObject.AddComponent<Engine::Camera>();
    auto& follow = cameraObject.AddComponent<FollowTarget>();
    follow.target = &target;
    follow.realDistance = 5;
    for (int i = 0; i < 20; ++i) {
        auto& label = device.CreateObject("Overhead");
        label.transform().SetPosition({static_cast<float>(i % 5) * 6 - 12, 3, static_cast<float>(i / 5) * 6 - 9});
        label.AddComponent<UIBillboard>().scaleWithDistance = true;
    }
    device.RunFrame(kDt);
    float t = 0;
    for (auto _ : state) {
        t += kDt;
        target.transform().SetPositionAndRotation({std::sin(t) * 10, 1.4f, std::cos(t) * 10},
                                                  Engine::QuatFromYaw(std::fmod(t * 90, 360.0f)));
        device.RunFrame(kDt);
    }
    benchmark::DoNotOptimize(cameraObject.transform().position());
}
BENCHMARK(BM_FollowTargetAndTwentyBillboards)->Unit(benchmark::kMicrosecond);

}  // namespace
