#pragma once
// What the keyboard, the mouse and game controllers hold right now, as the platform reported it
// in the input phase: the window's events and synthetic ones (replays, tests) alike. Game code
// reads it to drive its controls; widgets get pointer input from the event system instead.
//
// Keys are physical keys (SDL scancodes), so a binding to W stays under the same finger on any
// keyboard layout. Mouse buttons use SDL's numbering (1 left, 2 middle, 3 right, 4, 5 extra).
// Controller axes are SDL's, scaled to -1..1 (sticks: +x right, +y down; triggers 0..1); every
// connected controller writes the same state.
#include <array>
#include <bitset>

#include "engine/core/Transform.h"

namespace Engine {

class Device;

class InputState {
public:
    static constexpr int kKeyCount = 512;
    static constexpr int kMouseButtonCount = 6;
    static constexpr int kControllerAxisCount = 6;
    static constexpr int kControllerButtonCount = 32;

    static InputState& Of(Device& device);

    /// Forgets what went down during the last frame (first step of every input phase).
    void BeginFrame();
    /// Lets go of everything (the window lost the focus: its releases go elsewhere).
    void ReleaseAll();

    bool IsKeyDown(int scancode) const;
    /// Pressed during this frame's input, even when released again before it ended.
    bool KeyWentDown(int scancode) const;
    bool IsMouseButtonDown(int button) const;
    bool MouseButtonWentDown(int button) const;
    Vec2 mousePosition() const { return mousePosition_; }  ///< [Units: px] from the bottom-left
    /// Where `button` last went down.
    Vec2 MousePressPosition(int button) const;
    float ControllerAxis(int axis) const;
    bool IsControllerButtonDown(int button) const;
    bool ControllerButtonWentDown(int button) const;

    // ---- written by the input translator ----
    void SetKey(int scancode, bool down);
    void SetMouseButton(int button, bool down, Vec2 position);
    void SetMousePosition(Vec2 position) { mousePosition_ = position; }
    void SetControllerAxis(int axis, float value);
    void SetControllerButton(int button, bool down);
    /// A controller went away: its sticks fall back to rest.
    void ReleaseController();

private:
    std::bitset<kKeyCount> keys_, keysPressed_;
    std::bitset<kMouseButtonCount> mouse_, mousePressed_;
    std::array<Vec2, kMouseButtonCount> pressPositions_{};
    Vec2 mousePosition_{0, 0};
    std::array<float, kControllerAxisCount> axes_{};
    std::bitset<kControllerButtonCount> buttons_, buttonsPressed_;
};

}  // namespace Engine
