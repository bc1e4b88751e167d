#include "RunLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "engine/app/Presentation.h"
#include "engine/core/Device.h"

namespace Ruckmoor {

namespace {
std::atomic<bool> stopRequested{false};

void BeforeFrame(Engine::Device& device, const RunLimits& limits, uint64_t frame) {
    if (!limits.beforeFrame) return;
    Engine::Device::Scope scope(device);
    device.Guarded("Start-up", nullptr, [&] { limits.beforeFrame(frame); });
}
}  // namespace

void RequestStop() { stopRequested = true; }

uint64_t RunHeadless(Engine::Device& device, const RunLimits& limits) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    uint64_t frame = 0;
    while (!stopRequested && !device.quitRequested()) {
        if (limits.frames && frame >= *limits.frames) break;
        if (limits.seconds && device.time.time >= *limits.seconds) break;
        BeforeFrame(device, limits, frame);
        device.RunFrame(limits.fixedDt);
        ++frame;
        if (limits.speed > 0) {
            // frame k ends no earlier than k frame times of real time divided by the speed
            const auto due = start + std::chrono::duration_cast<clock::duration>(
                                         std::chrono::duration<double>(frame * limits.fixedDt / limits.speed));
            std::this_thread::sleep_until(due);
        }
    }
    return frame;
}

uint64_t RunWindowed(Engine::Device& device, const RunLimits& limits, Engine::Presentation& presentation,
                     const std::optional<std::filesystem::path>& screenshot) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    uint64_t frame = 0;
    while (!stopRequested && !device.quitRequested()) {
        if (limits.frames && frame >= *limits.frames) break;
        if (limits.seconds && device.time.time >= *limits.seconds) break;
        const auto now = clock::now();
        // a stall (a dragged window, a debugger) must not turn into one giant step
        const float dt = frame == 0 ? limits.fixedDt : std::clamp(std::chrono::duration<float>(now - last).count(), 0.0f, 0.1f);
        last = now;
        // the last frame the limits allow: the frame count, or the game time this frame reaches
        const bool lastFrame = (limits.frames && frame + 1 == *limits.frames) ||
                               (limits.seconds && device.time.time + dt * device.time.timeScale >= *limits.seconds);
        if (screenshot && lastFrame) presentation.RequestScreenshot(*screenshot);
        BeforeFrame(device, limits, frame);
        device.RunFrame(dt);
        ++frame;
    }
    return frame;
}

}  // namespace Ruckmoor
