#pragma once
// Replays an input script against game time: each event goes into the presentation's input in
// the first frame whose game time has reached its own, through the same translation as the
// window's events (key, mouse, touch and controller events), or as a stick vector held in the
// desktop input (move, aim). A headless run therefore drives the same joystick code as a player.
#include <cstddef>

#include "engine/core/Device.h"
#include "game/ui/InputScript.h"

namespace Engine {
class Presentation;
}

namespace Ruckmoor {

class InputScriptPlayer : public Engine::DeviceService {
public:
    /// Adds the player to `device`; `script` must have parsed without errors.
    static InputScriptPlayer& Install(Engine::Device& device, Engine::Presentation& presentation, InputScript script);
    /// The player of `device`, or null when no script runs there.
    static const InputScriptPlayer* Of(const Engine::Device& device);

    /// Lives as long as `presentation` (both are services of one device).
    InputScriptPlayer(Engine::Device& device, Engine::Presentation& presentation, InputScript script);

    size_t scriptLines() const { return script_.events.size(); }
    size_t eventsApplied() const { return applied_; }

private:
    void ApplyDue();
    void Apply(const InputScriptEvent& event);

    Engine::Device& device_;
    Engine::Presentation& presentation_;
    InputScript script_;
    size_t applied_ = 0;
};

}  // namespace Ruckmoor
