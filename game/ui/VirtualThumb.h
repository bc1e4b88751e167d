#pragma once
// Holds a joystick the way a finger would, through the event system, so keys, game controllers
// and replays reach the game through the joystick's own events: pressed at the stick's centre,
// dragged to where the wanted vector puts the thumb, released when there is no vector.
#include <optional>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Engine {
class EventSystem;
}

namespace Ruckmoor {

class UIJoystick;

class VirtualThumb {
public:
    explicit VirtualThumb(int pointerId) : pointerId_(pointerId) {}

    /// Queues the pointer input that brings `stick` to `vector` (length at most 1), or lets
    /// go of it (none, or a stick that is gone or hidden). Nothing is queued when nothing changed.
    void Drive(Engine::EventSystem& events, UIJoystick* stick, std::optional<Engine::Vec2> vector);
    bool held() const { return held_; }
    int pointerId() const { return pointerId_; }

private:
    int pointerId_;
    bool held_ = false;
    Engine::Handle<UIJoystick> heldStick_;
    Engine::Vec2 at_{0, 0};  ///< [Units: px] where the pointer is
};

}  // namespace Ruckmoor
