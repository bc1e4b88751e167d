#pragma once
// Keyboard, mouse and game controller drive the two on-screen sticks, so the game sees one
// input path whatever the player holds: the joysticks' own events. Each stick is held by a
// virtual thumb through the event system, exactly as a finger holds it.
//
// Who holds each stick, first come first served:
//   move: a replay's vector   (a test or a demo steers from outside)
//         keys                (digital, deliberate: they win over a resting pad's drift)
//         controller stick    (beyond the dead zone)
//   aim:  a replay's vector
//         mouse               (fire button held after a press away from any widget: toward the
//                              mouse from `aimOrigin`)
//         controller stick    (beyond the dead zone: aims and fires, as a dragged stick does)
//         controller fire     (a fire button or trigger: fires where the aim last pointed)
// Touch needs none of this: each finger is a pointer of its own on the stick it pressed.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
#include "game/ui/InputBindings.h"
#include "game/ui/VirtualThumb.h"

namespace Ruckmoor {

class UIJoystick;

class DesktopInput : public Engine::Component, public Engine::IPointerSource {
public:
    enum class Stick { Move, Aim };

    Engine::Handle<UIJoystick> moveStick;
    Engine::Handle<UIJoystick> aimStick;
    /// [Units: px from the bottom-left] where mouse aim starts: the local soldier on screen,
    /// taken each frame while there is one and a camera; the screen centre while unset.
    std::optional<Engine::Vec2> aimOrigin;
    InputBindings bindings;  ///< read from the settings on Awake

    /// The desktop input of the current device's scene, or null.
    static DesktopInput* GetInstance();
    /// A replay's vector for a stick of `device` (none: the replay lets go). It lasts across
    /// scene loads, so a script may set it before the match scene is up.
    static void SetScriptedVector(Engine::Device& device, Stick stick, std::optional<Engine::Vec2> vector);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void QueuePointerInput(Engine::EventSystem& events) override;

    /// Scene loader: {"type": "DesktopInput", "move": "HUD/Controls/MoveStick", "aim": "HUD/Controls/AimStick"}.
    static void RegisterComponent();

private:
    /// What each stick should do now; `withTaps` also counts presses released within the frame.
    struct Wanted {
        std::optional<Engine::Vec2> move, aim;
    };
    Wanted Sample(const Engine::EventSystem& events, bool withTaps);
    std::optional<Engine::Vec2> KeysVector(const Engine::EventSystem& events, bool withTaps) const;
    std::optional<Engine::Vec2> ControllerStick(const InputBindings::StickAxes& axes) const;
    bool MouseFireHeld(bool withTaps) const;
    bool ControllerFireHeld(bool withTaps) const;
    void UpdateMouseAim(Engine::EventSystem& events);

    VirtualThumb move_{Engine::kFirstVirtualPointerId};
    VirtualThumb aim_{Engine::kFirstVirtualPointerId - 1};
    bool mouseAim_ = false;        ///< the fire press began away from every widget
    Engine::Vec2 lastAim_{0, 1};   ///< the last aim direction, for fire without a direction
};

}  // namespace Ruckmoor
