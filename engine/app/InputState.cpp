/*
 * Keeps two kinds of facts for keys, mouse buttons and controller buttons: what is held now, and
 * what went down since BeginFrame. The setters write both and the queries only read, so BeginFrame
 * has to run before a frame's first setter. Numbers outside the tables are harmless: setters store
 * no button or axis for them, and queries answer with a neutral value.
 */
#include "engine/app/InputState.h"

#include <algorithm>

#include "engine/core/Device.h"

namespace Engine {

namespace {
// Guards each table access, because operator[] on a bitset or an array does no bounds check.
// Lookups that failed with -1 end here as false.
template <size_t N>
bool InRange(int index) {
    return index >= 0 && static_cast<size_t>(index) < N;
}
}  // namespace

InputState& InputState::Of(Device& device) { return device.Local<InputState>(); }

// Clears only the presses. A key held over three frames is down in all three but went down only in
// the first.
void InputState::BeginFrame() {
    keysPressed_.reset();
    mousePressed_.reset();
    buttonsPressed_.reset();
}

// Presses already noted in this frame stay readable until the next BeginFrame; only the held state
// is dropped.
void InputState::ReleaseAll() {
    keys_.reset();
    mouse_.reset();
    ReleaseController();
}

bool InputState::IsKeyDown(int scancode) const { return InRange<kKeyCount>(scancode) && keys_[scancode]; }
bool InputState::KeyWentDown(int scancode) const { return InRange<kKeyCount>(scancode) && keysPressed_[scancode]; }
bool InputState::IsMouseButtonDown(int button) const { return InRange<kMouseButtonCount>(button) && mouse_[button]; }
bool InputState::MouseButtonWentDown(int button) const {
    return InRange<kMouseButtonCount>(button) && mousePressed_[button];
}
// A button outside the table has no press position, so the current pointer position stands in for
// it.
Vec2 InputState::MousePressPosition(int button) const {
    return InRange<kMouseButtonCount>(button) ? pressPositions_[button] : mousePosition_;
}
float InputState::ControllerAxis(int axis) const { return InRange<kControllerAxisCount>(axis) ? axes_[axis] : 0.0f; }
bool InputState::IsControllerButtonDown(int button) const {
    return InRange<kControllerButtonCount>(button) && buttons_[button];
}
bool InputState::ControllerButtonWentDown(int button) const {
    return InRange<kControllerButtonCount>(button) && buttonsPressed_[button];
}

void InputState::SetKey(int scancode, bool down) {
    if (!InRange<kKeyCount>(scancode)) return;
    if (down && !keys_[scancode]) keysPressed_[scancode] = true;  // key repeats are no new presses
    keys_[scancode] = down;
}

// The position is taken before the range check, so even an event for an unknown button moves the
// pointer. pressPositions_ changes on a press alone and so keeps the start of a drag while the
// mouse moves on.
void InputState::SetMouseButton(int button, bool down, Vec2 position) {
    mousePosition_ = position;
    if (!InRange<kMouseButtonCount>(button)) return;
    if (down) {
        mousePressed_[button] = true;
        pressPositions_[button] = position;
    }
    mouse_[button] = down;
}

void InputState::SetControllerAxis(int axis, float value) {
    if (InRange<kControllerAxisCount>(axis)) axes_[axis] = std::clamp(value, -1.0f, 1.0f);
}

void InputState::SetControllerButton(int button, bool down) {
    if (!InRange<kControllerButtonCount>(button)) return;
    if (down && !buttons_[button]) buttonsPressed_[button] = true;
    buttons_[button] = down;
}

void InputState::ReleaseController() {
    axes_.fill(0.0f);
    buttons_.reset();
}

}  // namespace Engine
