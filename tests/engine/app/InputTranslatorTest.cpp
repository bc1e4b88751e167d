#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/app/InputTranslator.h"
#include "engine/core/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiFactory.h"

using namespace Engine;

namespace {
struct Probe : Component, IPointerDownHandler, IPointerUpHandler {
    std::vector<std::string> seen;
    void OnPointerDown(PointerEventData& d) override { seen.push_back("down#" + std::to_string(d.pointerId)); }
    void OnPointerUp(PointerEventData& d) override { seen.push_back("up#" + std::to_string(d.pointerId)); }
};

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
}  // namespace

TEST(InputTranslator, TouchesBecomeSmallPointerIdsAndScreenPointsFromTheBottom) {
    Device device(DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt});
    Device::Scope scope(device);
    Canvas& canvas = UiFactory::CreateCanvas(device, "Canvas");
    // a 200 x 200 pad in the bottom-left corner of a 1280 x 720 screen
    Image& pad = UiFactory::CreateImage(canvas.gameObject(), "Pad", UiLayout::At(Vec2(0, 0), Vec2(200, 200)), glm::vec4(1));
    Probe& probe = pad.gameObject().AddComponent<Probe>();
    EventSystem& events = EventSystem::Of(device);
    InputTranslator input;
    const Vec2 size(1280, 720);
    // finger ids from the system are large and arbitrary; the second finger gets index 1
    input.Translate(Finger(SDL_FINGERDOWN, 987654, 0.05f, 0.95f), size, size, events);
    input.Translate(Finger(SDL_FINGERDOWN, 31337, 0.05f, 0.9f), size, size, events);
    input.Translate(Finger(SDL_FINGERDOWN, 555, 0.9f, 0.05f), size, size, events);  // top right: misses the pad
    SDL_Event synthetic{};
    synthetic.type = SDL_MOUSEBUTTONDOWN;
    synthetic.button.which = SDL_TOUCH_MOUSEID;  // the system's mouse copy of a touch is ignored
    synthetic.button.button = SDL_BUTTON_LEFT;
    synthetic.button.x = 10;
    synthetic.button.y = 710;
    input.Translate(synthetic, size, size, events);
    input.Translate(Finger(SDL_FINGERUP, 987654, 0.05f, 0.95f), size, size, events);
    input.Translate(Finger(SDL_FINGERDOWN, 42, 0.06f, 0.95f), size, size, events);  // reuses the free index 0
    events.Process(device);
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"down#0", "down#1", "up#0", "down#0"}));
    EXPECT_TRUE(events.IsPointerDown(2)) << "the third finger holds index 2 over nothing";
}
