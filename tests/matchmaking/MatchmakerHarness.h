#pragma once
// A device holding one Matchmaker, stepped frame by frame with real time advancing with frames.
// Pump runs zero-length frames (no time passes, so no time-out or keep-alive falls due) until
// real loopback I/O has produced what the test waits for, bounded in frames and wall time.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/Device.h"
#include "matchmaking/Matchmaker.h"

namespace Pairwell {

struct MatchmakerHarness {
    explicit MatchmakerHarness(uint16_t port, std::string host = "127.0.0.1", bool autoConnect = true) {
        device.settings.Set("matchmakerURL", host);
        device.settings.Set("matchmakerPort", port);
        device.settings.Set("hostedMatchmakerHosts", "mm.example.test, 127.0.0.1");
        device.settings.Set("productName", "Demo");
        device.settings.Set("matchmakerRetryWait", 0.2);
        Engine::Device::Scope scope(device);
        matchmaker = &device.CreateObject("Matchmaker").AddComponent<Matchmaker>();
        matchmaker->autoConnect = autoConnect;
    }

    bool Pump(const std::function<bool()>& done, int maxFrames = 200000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int i = 0; i < maxFrames && std::chrono::steady_clock::now() < deadline; ++i) {
            if (done()) return true;
            device.RunFrame(0);
            std::this_thread::yield();
        }
        return done();
    }
    /// Runs frames of `dt` until `seconds` of (real and game) time have passed.
    void Advance(float seconds, float dt = 0.1f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) device.RunFrame(dt);
    }
    /// Runs `fn` with this device current (commands log to its log and use its random).
    template <class Fn>
    void Do(Fn&& fn) {
        Engine::Device::Scope scope(device);
        fn();
    }
    bool Connect() { return Pump([&] { return matchmaker->IsReady(); }); }

    Engine::Device device{Engine::DeviceConfig{.name = "client", .manualRealTime = true, .stderrLevel = std::nullopt}};
    std::shared_ptr<Engine::CaptureSink> log = device.log.Capture();
    Matchmaker* matchmaker = nullptr;
};

}  // namespace Pairwell
