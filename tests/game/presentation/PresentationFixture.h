#pragma once
// One device with silent audio, stepped with a frame time that is exact in binary, for the
// presentation components.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Device.h"
#include "engine/core/Template.h"
#include "game/presentation/Pool.h"

namespace Ruckmoor::Testing {

struct PresentationFixture : ::testing::Test {
    static constexpr float kDt = 0.0625f;

    Engine::Device device{Engine::DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt}};
    Engine::Device::Scope scope{device};
    std::shared_ptr<Engine::CaptureSink> log = device.log.Capture();

    PresentationFixture() { Engine::AudioService::Install(device, nullptr); }

    /// A registered pool of `prefab`, preloaded, as a scene file makes one.
    Pool& MakePool(const Engine::Template& prefab, int preLoad = 0) {
        device.BeginConstruction();
        auto& pool = device.CreateObject("Pool " + prefab.name()).AddComponent<Pool>();
        pool.prefab = &prefab;
        pool.preLoad = preLoad;
        device.EndConstruction();
        device.RunFrame(kDt);
        return pool;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) device.RunFrame(kDt);
    }
};

}  // namespace Ruckmoor::Testing
