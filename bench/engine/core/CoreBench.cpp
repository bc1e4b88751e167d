// Engine overhead per frame, per routine resume and per message delivery.
#include <benchmark/benchmark.h>

#include "engine/core/Device.h"

using namespace Engine;

namespace {

struct Ticker : Component {
    uint64_t ticks = 0;
    void Update() override { ++ticks; }
};

struct Looper : Component {
    uint64_t resumes = 0;
    Routine Loop() {
        for (;;) {
            co_await NextFrame{};
            ++resumes;
        }
    }
};

struct Listener : Component {
    uint64_t received = 0;
    void OnMessage(const Message& m) override {
        if (m == Message("OnSpawn")) ++received;
    }
};

DeviceConfig Quiet() { return DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt}; }

// A frame of 10,000 active components with a per-frame step; the steps themselves are trivial,
// so the figure is the engine's overhead.
void BM_FrameOf10000Components(benchmark::State& state) {
    Device device(Quiet());
    {
        Device::Scope scope(device);
        for (int i = 0; i < 100; ++i) {
            auto& parent = device.CreateObject("group");
            for (int k = 0; k < 100; ++k) device.CreateObject("c", &parent).AddComponent<Ticker>();
        }
    }
    device.RunFrame(0.016f);
    for (auto _ : state) device.RunFrame(0.016f);
    state.counters["components"] = 10000;
}
BENCHMARK(BM_FrameOf10000Components)->Unit(benchmark::kMicrosecond);

// Cost of resuming one waiting routine: 10,000 routines waiting a frame, one frame per iteration.
void BM_RoutineResume(benchmark::State& state) {
    Device device(Quiet());
    constexpr int kRoutines = 10000;
    {
        Device::Scope scope(device);
        auto& obj = device.CreateObject("routines");
        auto& looper = obj.AddComponent<Looper>();
        for (int i = 0; i < kRoutines; ++i) looper.StartRoutine(looper.Loop());
    }
    device.RunFrame(0.016f);
    for (auto _ : state) device.RunFrame(0.016f);
    state.SetItemsProcessed(state.iterations() * kRoutines);
}
BENCHMARK(BM_RoutineResume)->Unit(benchmark::kMicrosecond);

// A message sent by name to a tree of 10 objects, one listener each.
void BM_MessageToTenObjectTree(benchmark::State& state) {
    Device device(Quiet());
    Device::Scope scope(device);
    auto& root = device.CreateObject("root");
    root.AddComponent<Listener>();
    SceneObject* parent = &root;
    for (int i = 0; i < 9; ++i) {
        auto& child = device.CreateObject("child", i % 3 == 0 ? &root : parent);
        child.AddComponent<Listener>();
        parent = &child;
    }
    const Message onSpawn("OnSpawn");
    for (auto _ : state) root.SendMessage(onSpawn);
}
BENCHMARK(BM_MessageToTenObjectTree)->Unit(benchmark::kNanosecond);

}  // namespace
