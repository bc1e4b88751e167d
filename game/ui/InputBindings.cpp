#include "game/ui/InputBindings.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include <SDL_gamecontroller.h>

#include "engine/app/InputNames.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace Ruckmoor {

namespace {

std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

/// The comma-separated names of a setting; "none" and empty entries stand for nothing.
std::vector<std::string> SettingNames(const Engine::Settings& settings, const char* key, const char* fallback) {
    const std::string text = settings.GetString(key, fallback);
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        std::string name = Trim(std::string_view(text).substr(start, comma - start));
        start = comma + 1;
        if (!name.empty() && name != "none") out.push_back(std::move(name));
    }
    return out;
}

void Unknown(Engine::Log& log, const char* key, const std::string& name) {
    log.Warning(std::string("Settings: ") + key + ": unknown input \"" + name + "\" ignored");
}

template <class Lookup>
std::vector<int> ReadNames(const Engine::Settings& settings, Engine::Log& log, const char* key, const char* fallback,
                           Lookup lookup) {
    std::vector<int> out;
    for (const std::string& name : SettingNames(settings, key, fallback)) {
        if (const int code = lookup(name); code >= 0) out.push_back(code);
        else Unknown(log, key, name);
    }
    return out;
}

InputBindings::StickAxes ReadStick(const Engine::Settings& settings, Engine::Log& log, const char* key,
                                   const char* fallback) {
    const std::string name = settings.GetString(key, fallback);
    if (name == "left") return {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY};
    if (name == "right") return {SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY};
    if (name != "none") log.Warning(std::string("Settings: ") + key + ": expected left, right or none, not \"" + name + "\"");
    return {};
}

}  // namespace

InputBindings InputBindings::FromSettings(const Engine::Settings& settings, Engine::Log& log) {
    using namespace Engine;
    InputBindings b;
    b.up = ReadNames(settings, log, "input.moveUp", "W,Up", InputNames::Scancode);
    b.down = ReadNames(settings, log, "input.moveDown", "S,Down", InputNames::Scancode);
    b.left = ReadNames(settings, log, "input.moveLeft", "A,Left", InputNames::Scancode);
    b.right = ReadNames(settings, log, "input.moveRight", "D,Right", InputNames::Scancode);
    b.fireMouseButtons = ReadNames(settings, log, "input.fireMouseButton", "left", InputNames::MouseButton);
    b.moveStick = ReadStick(settings, log, "input.controllerMoveStick", "left");
    b.aimStick = ReadStick(settings, log, "input.controllerAimStick", "right");
    // the fire list mixes buttons and triggers: a name is whichever of the two it is
    constexpr const char* kFire = "input.controllerFire";
    for (const std::string& name : SettingNames(settings, kFire, "righttrigger,rightstick")) {
        const int axis = InputNames::ControllerAxis(name);
        if (const int button = InputNames::ControllerButton(name); button >= 0) b.fireButtons.push_back(button);
        else if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) b.fireTriggers.push_back(axis);
        else Unknown(log, kFire, name);
    }
    const double deadZone = settings.GetDouble("input.controllerDeadZone", b.deadZone);
    if (std::isfinite(deadZone) && deadZone >= 0 && deadZone <= 0.95) b.deadZone = static_cast<float>(deadZone);
    else log.Warning("Settings: input.controllerDeadZone must be between 0 and 0.95; using 0.25");
    return b;
}

}  // namespace Ruckmoor
