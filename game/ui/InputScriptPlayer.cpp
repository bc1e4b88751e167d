#include "game/ui/InputScriptPlayer.h"

#include <stdexcept>

#include "engine/app/Presentation.h"
#include "engine/app/SyntheticInput.h"
#include "game/ui/DesktopInput.h"

namespace Ruckmoor {

namespace {
using Event = InputScriptEvent;
using Engine::SyntheticInput::TouchPhase;

TouchPhase ToTouch(Event::Phase phase) {
    switch (phase) {
        case Event::Phase::Down: return TouchPhase::Down;
        case Event::Phase::Move: return TouchPhase::Move;
        case Event::Phase::Up: break;
    }
    return TouchPhase::Up;
}

/// A stick vector of (0, 0) lets go of the stick.
std::optional<Engine::Vec2> Held(Engine::Vec2 v) { return v == Engine::Vec2(0) ? std::nullopt : std::optional(v); }
}  // namespace

InputScriptPlayer& InputScriptPlayer::Install(Engine::Device& device, Engine::Presentation& presentation,
                                              InputScript script) {
    if (!script.ok()) throw std::invalid_argument("an input script with errors cannot be replayed");
    return device.AddService<InputScriptPlayer>(device, presentation, std::move(script));
}

const InputScriptPlayer* InputScriptPlayer::Of(const Engine::Device& device) {
    return device.FindService<InputScriptPlayer>();
}

InputScriptPlayer::InputScriptPlayer(Engine::Device& device, Engine::Presentation& presentation, InputScript script)
    : device_(device), presentation_(presentation), script_(std::move(script)) {
    // the presentation asks before it translates this frame's synthetic events
    presentation_.beforeInput.Subscribe([this] { ApplyDue(); });
}

void InputScriptPlayer::ApplyDue() {
    while (applied_ < script_.events.size() && script_.events[applied_].time <= device_.time.time)
        Apply(script_.events[applied_++]);
}

void InputScriptPlayer::Apply(const Event& e) {
    namespace Synthetic = Engine::SyntheticInput;
    switch (e.kind) {
        case Event::Kind::Key: Synthetic::Key(presentation_, e.code, e.phase == Event::Phase::Down); return;
        case Event::Kind::Move: DesktopInput::SetScriptedVector(device_, DesktopInput::Stick::Move, Held(e.vector)); return;
        case Event::Kind::Aim: DesktopInput::SetScriptedVector(device_, DesktopInput::Stick::Aim, Held(e.vector)); return;
        case Event::Kind::Pointer: Synthetic::Touch(presentation_, e.pointer, ToTouch(e.phase), e.vector); return;
        case Event::Kind::Mouse:
            Synthetic::MouseButton(presentation_, e.code, e.phase == Event::Phase::Down, e.vector);
            return;
        case Event::Kind::MouseMove: Synthetic::MouseMove(presentation_, e.vector); return;
        case Event::Kind::ControllerAxis: Synthetic::ControllerAxis(presentation_, e.code, e.value); return;
        case Event::Kind::ControllerButton:
            Synthetic::ControllerButton(presentation_, e.code, e.phase == Event::Phase::Down);
            return;
    }
}

}  // namespace Ruckmoor
