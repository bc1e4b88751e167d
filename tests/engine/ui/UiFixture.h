#pragma once
// A headless device with a 1280x720 screen-space canvas; pointer input is queued and handled by
// running a frame, as the window's input would be.
#include <gtest/gtest.h>

#include "engine/core/Device.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiFactory.h"

namespace Engine::Testing {

struct UiFixture : ::testing::Test {
    Device device{DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt}};
    Device::Scope scope{device};
    Canvas* canvas = nullptr;

    UiFixture() {
        Screen::Of(device) = Screen{1280, 720};
        canvas = &UiFactory::CreateCanvas(device, "Canvas");
    }
    EventSystem& events() { return EventSystem::Of(device); }
    SceneObject& root() { return canvas->gameObject(); }
    void Frame() {
        EventSystem::Of(device).Process(device);
        device.RunFrame(1.0f / 60);
    }
    void Down(int id, Vec2 p) { events().PointerDown(id, p); Frame(); }
    void Move(int id, Vec2 p) { events().PointerMove(id, p); Frame(); }
    void Up(int id, Vec2 p) { events().PointerUp(id, p); Frame(); }
    void Click(Vec2 p) { events().PointerDown(kMousePointerId, p); events().PointerUp(kMousePointerId, p); Frame(); }
};

}  // namespace Engine::Testing
