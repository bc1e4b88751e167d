#include "game/ui/VirtualThumb.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIJoystick.h"

namespace Ruckmoor {

namespace {
/// The screen pixel of a point in the joystick's local units.
Engine::Vec2 ToScreen(const UIJoystick& stick, Engine::Vec2 local) {
    const Engine::Vec3 world = stick.transform().TransformPoint(Engine::Vec3(local, 0));
    const auto* rect = stick.gameObject().GetComponent<Engine::RectTransform>();
    const Engine::Canvas* canvas = rect ? rect->canvas() : nullptr;
    const Engine::Camera* camera = canvas ? canvas->eventCamera() : nullptr;
    // screen-space canvas units are pixels once the canvas is laid out
    return camera ? Engine::Vec2(camera->WorldToScreenPoint(world)) : Engine::Vec2(world);
}
}  // namespace

void VirtualThumb::Drive(Engine::EventSystem& events, UIJoystick* stick, std::optional<Engine::Vec2> vector) {
    const bool usable = stick && stick->isActiveAndEnabled();
    if (held_ && (!vector || !usable || heldStick_.Get() != stick)) {
        events.PointerUp(pointerId_, at_);
        held_ = false;
    }
    if (!vector || !usable) return;
    Engine::Vec2 v = *vector;
    if (glm::length(v) > 1) v = glm::normalize(v);
    const Engine::Vec2 target = ToScreen(*stick, v * stick->radius);
    if (!held_) {
        const Engine::Vec2 centre = ToScreen(*stick, Engine::Vec2(0));
        events.PointerDown(pointerId_, centre);
        // a short vector stays inside the drag threshold: pass beyond it first, so the drag
        // begins at once as a quick thumb's would, then settle where the vector asks
        const Engine::Vec2 offset = target - centre;
        const float threshold = events.dragThreshold * 1.01f;
        if (glm::length(offset) < threshold) {
            const Engine::Vec2 direction = glm::length(offset) > 0 ? glm::normalize(offset) : Engine::Vec2(1, 0);
            events.PointerMove(pointerId_, centre + direction * threshold);
        }
        held_ = true;
        heldStick_ = stick;
    } else if (target == at_) {
        return;  // the joystick raises its held output every frame by itself
    }
    events.PointerMove(pointerId_, target);
    at_ = target;
}

}  // namespace Ruckmoor
