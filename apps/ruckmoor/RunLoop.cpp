#include "RunLoop.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/Device.h"

namespace Ruckmoor {

namespace {
std::atomic<bool> stopRequested{false};
}

void RequestStop() { stopRequested = true; }

uint64_t RunHeadless(Engine::Device& device, const RunLimits& limits) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    uint64_t frame = 0;
    while (!stopRequested && !device.quitRequested()) {
        if (limits.frames && frame >= *limits.frames) break;
        if (limits.seconds && device.time.time >= *limits.seconds) break;
        if (limits.beforeFrame) {
            Engine::Device::Scope scope(device);
            device.Guarded("Start-up", nullptr, [&] { limits.beforeFrame(frame); });
        }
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

}  // namespace Ruckmoor
