#include "game/ui/DesktopInput.h"

#include <glm/geometric.hpp>

#include "engine/app/InputState.h"
#include "engine/core/Device.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/combat/Player.h"
#include "game/core/GameManager.h"
#include "game/ui/UIJoystick.h"

namespace Ruckmoor {

namespace {

constexpr float kTriggerFires = 0.5f;  ///< a trigger fires past half its travel

struct DesktopInputState {
    Engine::Handle<DesktopInput> instance;
    std::optional<Engine::Vec2> scriptedMove, scriptedAim;
};
DesktopInputState& State(Engine::Device& device) { return device.Local<DesktopInputState>(); }

Engine::Vec2 AtMostUnit(Engine::Vec2 v) { return glm::length(v) > 1 ? glm::normalize(v) : v; }

}  // namespace

DesktopInput* DesktopInput::GetInstance() { return State(Engine::Device::Current()).instance.Get(); }

void DesktopInput::SetScriptedVector(Engine::Device& device, Stick stick, std::optional<Engine::Vec2> vector) {
    (stick == Stick::Move ? State(device).scriptedMove : State(device).scriptedAim) = vector;
}

void DesktopInput::Awake() {
    State(device()).instance = this;
    bindings = InputBindings::FromSettings(device().settings, device().log);
}

void DesktopInput::OnEnable() { Engine::EventSystem::Of(device()).AddPointerSource(this); }

void DesktopInput::OnDisable() {
    auto& events = Engine::EventSystem::Of(device());
    events.RemovePointerSource(this);
    move_.Drive(events, nullptr, std::nullopt);  // the sticks end their drags as under a lifted thumb
    aim_.Drive(events, nullptr, std::nullopt);
}

void DesktopInput::Update() {
    const GameManager* match = GameManager::GetInstance();
    const Player* local = match ? match->localPlayer.Get() : nullptr;
    const Engine::Camera* camera = Engine::Camera::main();
    if (!local || !camera) return;
    const Engine::Vec3 at = local->turret ? local->turret->position() : local->transform().position();
    const Engine::Vec3 screen = camera->WorldToScreenPoint(at);
    if (screen.z > 0) aimOrigin = Engine::Vec2(screen);
}

void DesktopInput::QueuePointerInput(Engine::EventSystem& events) {
    UpdateMouseAim(events);
    // a press released within the frame still holds its stick for that frame, as a quick tap does
    const Wanted tapped = Sample(events, true);
    move_.Drive(events, moveStick.Get(), tapped.move);
    aim_.Drive(events, aimStick.Get(), tapped.aim);
    const Wanted held = Sample(events, false);
    move_.Drive(events, moveStick.Get(), held.move);
    aim_.Drive(events, aimStick.Get(), held.aim);
}

void DesktopInput::UpdateMouseAim(Engine::EventSystem& events) {
    const auto& input = Engine::InputState::Of(device());
    for (int button : bindings.fireMouseButtons) {
        // a press on a widget (a button, the stick itself) belongs to that widget
        if (input.MouseButtonWentDown(button))
            mouseAim_ = events.Raycast(device(), input.MousePressPosition(button)).graphic == nullptr;
    }
}

DesktopInput::Wanted DesktopInput::Sample(const Engine::EventSystem& events, bool withTaps) {
    Wanted w;
    const DesktopInputState& state = State(device());
    if (state.scriptedMove) w.move = AtMostUnit(*state.scriptedMove);
    else if (auto keys = KeysVector(events, withTaps)) w.move = keys;
    else w.move = ControllerStick(bindings.moveStick);

    const auto& input = Engine::InputState::Of(device());
    if (state.scriptedAim) {
        w.aim = AtMostUnit(*state.scriptedAim);
    } else if (MouseFireHeld(withTaps)) {
        const Engine::Vec2 origin = aimOrigin.value_or(Engine::Screen::Of(device()).size() * 0.5f);
        const Engine::Vec2 toMouse = input.mousePosition() - origin;
        if (glm::length(toMouse) > 0) lastAim_ = glm::normalize(toMouse);
        w.aim = lastAim_;
    } else if (auto stick = ControllerStick(bindings.aimStick)) {
        lastAim_ = glm::normalize(*stick);
        w.aim = stick;
    } else if (ControllerFireHeld(withTaps)) {
        w.aim = lastAim_;
    }
    return w;
}

std::optional<Engine::Vec2> DesktopInput::KeysVector(const Engine::EventSystem& events, bool withTaps) const {
    if (events.selected()) return std::nullopt;  // the keys are typing into a field
    const auto& input = Engine::InputState::Of(device());
    auto any = [&](const std::vector<int>& keys) {
        for (int k : keys)
            if (input.IsKeyDown(k) || (withTaps && input.KeyWentDown(k))) return 1.0f;
        return 0.0f;
    };
    const Engine::Vec2 v(any(bindings.right) - any(bindings.left), any(bindings.up) - any(bindings.down));
    if (v == Engine::Vec2(0)) return std::nullopt;  // nothing held, or opposite keys cancel out
    return glm::normalize(v);
}

std::optional<Engine::Vec2> DesktopInput::ControllerStick(const InputBindings::StickAxes& axes) const {
    if (!axes.bound()) return std::nullopt;
    const auto& input = Engine::InputState::Of(device());
    // a pad's y axis points down the screen; the sticks' up is +y
    const Engine::Vec2 v(input.ControllerAxis(axes.x), -input.ControllerAxis(axes.y));
    if (glm::length(v) <= bindings.deadZone) return std::nullopt;
    return AtMostUnit(v);
}

bool DesktopInput::MouseFireHeld(bool withTaps) const {
    if (!mouseAim_) return false;
    const auto& input = Engine::InputState::Of(device());
    for (int b : bindings.fireMouseButtons)
        if (input.IsMouseButtonDown(b) || (withTaps && input.MouseButtonWentDown(b))) return true;
    return false;
}

bool DesktopInput::ControllerFireHeld(bool withTaps) const {
    const auto& input = Engine::InputState::Of(device());
    for (int b : bindings.fireButtons)
        if (input.IsControllerButtonDown(b) || (withTaps && input.ControllerButtonWentDown(b))) return true;
    for (int axis : bindings.fireTriggers)
        if (input.ControllerAxis(axis) > kTriggerFires) return true;
    return false;
}

void DesktopInput::RegisterComponent() {
    Engine::ComponentFactory::Register("DesktopInput", [](Engine::SceneObject& obj, const nlohmann::json& j,
                                                          Engine::SceneLoadContext& ctx) {
        auto& input = obj.AddComponent<DesktopInput>();
        Engine::Handle<DesktopInput> handle(&input);
        const std::string move = Engine::ReadString(j, "move"), aim = Engine::ReadString(j, "aim");
        ctx.Defer([&ctx, &obj, handle, move, aim] {
            DesktopInput* d = handle.Get();
            if (!d) return;
            auto find = [&](const std::string& path, const char* field) -> UIJoystick* {
                Engine::SceneObject* o = path.empty() ? nullptr : ctx.Find(path);
                UIJoystick* stick = o ? o->GetComponent<UIJoystick>() : nullptr;
                if (!stick)
                    ctx.device().log.Error(std::string("Scene file: component DesktopInput: field \"") + field +
                                               "\" names no joystick: \"" + path + "\"",
                                           obj.name());
                return stick;
            };
            d->moveStick = find(move, "move");
            d->aimStick = find(aim, "aim");
        });
    });
}

}  // namespace Ruckmoor
