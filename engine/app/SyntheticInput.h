#pragma once
// Platform input made in code (replays, tests): each call queues the SDL event a real keyboard,
// mouse, touch screen or game controller would send, and the presentation translates it in its
// next input phase exactly as the window's own events. Positions are window pixels from the
// top-left corner, as SDL reports them; names of keys and buttons are those of InputNames.
#include <cstdint>

#include "engine/core/Transform.h"

namespace Engine {

class Presentation;

namespace SyntheticInput {

enum class TouchPhase { Down, Move, Up };

void Key(Presentation& presentation, int scancode, bool down);
void MouseMove(Presentation& presentation, Vec2 window);
/// The pointer moves to `window` first, as a real mouse reports it before the click.
void MouseButton(Presentation& presentation, int button, bool down, Vec2 window);
void Touch(Presentation& presentation, int64_t finger, TouchPhase phase, Vec2 window);
/// [Limit: -1..1; triggers 0..1]
void ControllerAxis(Presentation& presentation, int axis, float value);
void ControllerButton(Presentation& presentation, int button, bool down);

}  // namespace SyntheticInput
}  // namespace Engine
