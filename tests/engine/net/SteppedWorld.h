#pragma once
// Several devices in one process, stepped frame by frame in turn with a fixed frame time: the
// base of the networking and the game test worlds. Device 0 is the host, the others its clients;
// each device's log is captured. Nothing sleeps: real time advances with the frames.
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/Device.h"
#include "engine/net/NetworkManager.h"

namespace Engine::Testing {

class SteppedWorld {
public:
    /// @param dt             [Units: s] frame time of every device
    /// @param stepUntilLimit frames StepUntil tries when the caller names no limit
    SteppedWorld(float dt, int stepUntilLimit) : dt(dt), stepUntilLimit_(stepUntilLimit) {}
    SteppedWorld(const SteppedWorld&) = delete;
    SteppedWorld& operator=(const SteppedWorld&) = delete;
    /// Sessions still listening end with a flush, so no device leaves its peers waiting.
    virtual ~SteppedWorld() {
        for (auto& d : devices_) {
            Device::Scope scope(*d);
            if (auto* n = d->FindService<NetworkManager>(); n && n->IsListening()) n->Shutdown(true), d->RunFrame(dt);
        }
    }

    float dt;

    int deviceCount() const { return static_cast<int>(devices_.size()); }
    int clientCount() const { return deviceCount() - 1; }
    Device& device(int i) { return *devices_.at(static_cast<size_t>(i)); }
    Device& host() { return device(0); }
    Device& client(int i) { return device(i + 1); }
    CaptureSink& log(int i) { return *logs_.at(static_cast<size_t>(i)); }
    static NetworkManager& Net(Device& d) { return *d.FindService<NetworkManager>(); }

    /// One frame on every device that is not frozen, the host first.
    void Step(int frames = 1) {
        for (int f = 0; f < frames; ++f)
            for (auto& d : devices_) {
                if (frozen_.count(d.get())) continue;
                BeforeFrame(*d);
                d->RunFrame(dt);
            }
    }
    /// Steps until `done` holds (checked before each frame); false when it never did.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 0) {
        const int limit = maxFrames > 0 ? maxFrames : stepUntilLimit_;
        for (int f = 0; f < limit; ++f) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    /// Stops stepping a device (a machine that went away without a word).
    void Freeze(Device& d) { frozen_.insert(&d); }

    /// Runs `fn` with `d` current (set-up and checks between frames).
    template <class Fn>
    static decltype(auto) On(Device& d, Fn&& fn) {
        Device::Scope scope(d);
        return std::forward<Fn>(fn)();
    }

protected:
    Device& AddDevice(DeviceConfig config) {
        auto& d = *devices_.emplace_back(std::make_unique<Device>(std::move(config)));
        logs_.push_back(d.log.Capture());
        return d;
    }
    /// Runs before each device's frame (clocks that follow the frames).
    virtual void BeforeFrame(Device&) {}

private:
    int stepUntilLimit_;
    std::vector<std::unique_ptr<Device>> devices_;
    std::vector<std::shared_ptr<CaptureSink>> logs_;
    std::set<Device*> frozen_;
};

}  // namespace Engine::Testing
