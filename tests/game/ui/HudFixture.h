#pragma once
// A headless device with a presentation (so synthetic SDL events take the window's path) and the
// HUD of a real match scene file, built on its own. Frames run with a fixed frame time.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/Presentation.h"
#include "engine/core/Device.h"
#include "engine/core/SceneFile.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "game/GameSetup.h"
#include "game/ui/DesktopInput.h"
#include "game/ui/UIJoystick.h"

namespace Ruckmoor::Testing {

/// The "HUD" object of a scene file (or of a file it includes), as a scene document of its own.
inline nlohmann::json HudOf(const std::string& file, const std::string& folder = "/scenes/") {
    std::ifstream in(std::string(RUCKMOOR_ASSETS) + folder + file);
    const auto scene = nlohmann::json::parse(in);
    for (const auto& o : scene.at("objects")) {
        if (o.value("name", "") == "HUD") return {{"objects", {o}}};
        if (o.contains("include")) {
            const auto included = HudOf(o.at("include").get<std::string>(), "/");
            if (!included.at("objects").empty()) return included;
        }
    }
    return {{"objects", nlohmann::json::array()}};
}

struct HudFixture : ::testing::Test {
    static constexpr float kDt = 1.0f / 60;
    Engine::Device device{Engine::DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt}};
    std::shared_ptr<Engine::CaptureSink> log = device.log.Capture();
    Engine::Device::Scope scope{device};
    Engine::Presentation* presentation = nullptr;
    UIJoystick* move = nullptr;
    UIJoystick* aim = nullptr;
    DesktopInput* desktop = nullptr;

    /// Builds the HUD of `sceneFile` on a headless screen of `width` x `height`.
    void Build(const std::string& sceneFile = "Game.json", int width = 1280, int height = 720) {
        RegisterGameTypes();
        Engine::PresentationConfig config;
        config.headlessWidth = width;
        config.headlessHeight = height;
        presentation = &Engine::Presentation::Install(device, config);
        Engine::BuildSceneObjects(device, HudOf(sceneFile), "HUD");
        for (Engine::SceneObject* o : device.AllObjects()) {
            if (auto* s = o->GetComponent<UIJoystick>()) (o->name() == "MoveStick" ? move : aim) = s;
            if (auto* d = o->GetComponent<DesktopInput>()) desktop = d;
        }
        ASSERT_TRUE(move && aim && desktop) << "the HUD holds both sticks and the desktop input";
        Frame();  // lays the canvas out and starts the components
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) device.RunFrame(kDt);
    }
    /// A point in window pixels (top-left origin) from one in screen pixels (bottom-left origin).
    Engine::Vec2 Window(Engine::Vec2 screen) const {
        return {screen.x, static_cast<float>(Engine::Screen::Of(const_cast<Engine::Device&>(device)).height) - screen.y};
    }
    /// The centre of a stick in window pixels.
    Engine::Vec2 CentreOf(const UIJoystick& stick) const { return Window(Engine::Vec2(stick.transform().position())); }
};

}  // namespace Ruckmoor::Testing
