#pragma once
// The game-recording service the menu asks about. Recording is not offered on any platform the
// game runs on: the service never reports support, and there is nothing else to operate.
#include "engine/core/Device.h"
#include "engine/core/Event.h"

namespace Ruckmoor {

struct RecordingManager {
    /// Raised with whether recording is supported; never raised by this service.
    Engine::Event<bool> onSupportChanged;

    static RecordingManager& Of(Engine::Device& device) { return device.Local<RecordingManager>(); }
};

}  // namespace Ruckmoor
