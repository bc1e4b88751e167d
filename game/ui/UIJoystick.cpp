#include "game/ui/UIJoystick.h"

#include <algorithm>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/Device.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransformUtility.h"

namespace Ruckmoor {

namespace {
/// A smaller radius damps the output to nothing or to a fraction (see RadiusFactor), so a scene
/// that sets one gets an error and the default instead of a stick that does not steer.
constexpr float kSmallestUsableRadius = 2;
}  // namespace

float UIJoystick::RadiusFactor(float r) {
    if (r == 2) return 0;
    return std::clamp((1 - r) / (2 - r), 0.0f, 1.0f);
}

void UIJoystick::Start() {
    if (Engine::SceneObject* t = target.Get()) thumb = t->GetComponent<Engine::RectTransform>();
}

void UIJoystick::Update() {
    // the toolkit drags only when the pointer moves; this keeps a held thumb steering
    if (isDragging && onDrag.HasSubscribers()) onDrag.Invoke(position);
}

void UIJoystick::OnBeginDrag(Engine::PointerEventData&) {
    isDragging = true;
    onDragBegin.Invoke();
}

void UIJoystick::OnDrag(Engine::PointerEventData& data) {
    if (StationaryThumb) return;
    Engine::SceneObject* t = target.Get();
    const auto* own = gameObject().GetComponent<Engine::RectTransform>();
    if (!t || !own) return;
    Engine::Vec3 world;
    if (Engine::ScreenPointToWorldPointInRectangle(*own, data.position, data.pressEventCamera, world))
        t->transform().SetPosition(world);
    Engine::Vec3 local = t->transform().localPosition();
    if (glm::length(local) > radius) {
        local = glm::normalize(local) * radius;
        t->transform().SetLocalPosition(local);
    }
    // a radius of 0 or less has no direction to give; the output stays finite
    position = radius > 0 ? Engine::Vec2(local) / radius * RadiusFactor(radius) : Engine::Vec2(0);
}

void UIJoystick::OnEndDrag(Engine::PointerEventData&) { OnEndDrag(); }

void UIJoystick::OnEndDrag() {
    // the thumb stays where the drag left it until the next drag moves it
    isDragging = false;
    position = Engine::Vec2(0);
    onDragEnd.Invoke();
}

void UIJoystick::OnPointerDown(Engine::PointerEventData&) { onDownPointer.Invoke(); }

void UIJoystick::RegisterComponent() {
    Engine::ComponentFactory::Register("UIJoystick", [](Engine::SceneObject& obj, const nlohmann::json& j,
                                                        Engine::SceneLoadContext& ctx) {
        auto& stick = obj.AddComponent<UIJoystick>();
        stick.StationaryThumb = Engine::ReadBool(j, "StationaryThumb", false);
        const float radius = Engine::ReadFloat(j, "radius", stick.radius);
        if (radius > kSmallestUsableRadius) {
            stick.radius = radius;
        } else {
            ctx.device().log.Error("Scene file: component UIJoystick: radius " + nlohmann::json(radius).dump() +
                                       " gives no usable output (it must be above 2); using " +
                                       nlohmann::json(stick.radius).dump(),
                                   obj.name());
        }
        const std::string path = Engine::ReadString(j, "target");
        Engine::Handle<UIJoystick> handle(&stick);
        ctx.Defer([&obj, &ctx, handle, path] {
            UIJoystick* s = handle.Get();
            if (!s) return;
            Engine::SceneObject* thumbObject = nullptr;
            if (!path.empty()) {
                thumbObject = ctx.Find(path);
            } else {
                for (Engine::Transform* child : obj.transform().children())
                    if (child->gameObject().name() == "Thumb") thumbObject = &child->gameObject();
            }
            if (!thumbObject)
                ctx.device().log.Error("Scene file: component UIJoystick: no thumb \"" + (path.empty() ? "Thumb" : path) +
                                           "\"; the joystick gives no output",
                                       obj.name());
            s->target = thumbObject;
        });
    });
}

}  // namespace Ruckmoor
