/*
 * Feeds hand-made SDL events through the input translator and checks where they end up. Touches go
 * to the event system as pointers and are observed by a probe component on an image, while keys,
 * mouse buttons and controller axes are read back from the input state. Both targets belong to the
 * device and are passed in with every event. Within a test the events build on one another, so
 * their order is part of what is tested.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/app/InputState.h"
#include "engine/app/InputTranslator.h"
#include "engine/core/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiFactory.h"

using namespace Engine;

namespace {
// Records presses and releases in order of arrival, each with its pointer id, so one list
// comparison covers order, ids and missing or extra events.
struct Probe : Component, IPointerDownHandler, IPointerUpHandler {
    std::vector<std::string> seen;
    void OnPointerDown(PointerEventData& d) override { seen.push_back("down#" + std::to_string(d.pointerId)); }
    void OnPointerUp(PointerEventData& d) override { seen.push_back("up#" + std::to_string(d.pointerId)); }
};

// SDL gives touch positions as fractions of the window from the top left, so `x` and `y` run from
// 0 to 1.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
}  // namespace

// Four presses by different fingers and one release happen before the single `Process` call, so a
// press, release and new press on index 0 must all survive within one frame.
TEST(InputTranslator, TouchesBecomeSmallPointerIdsAndScreenPointsFromTheBottom) {
    Device device(DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt});
    Device::Scope scope(device);
    Canvas& canvas = UiFactory::CreateCanvas(device, "Canvas");
    // a 200 x 200 pad in the bottom-left corner of a 1280 x 720 screen
    Image& pad = UiFactory::CreateImage(canvas.gameObject(), "Pad", UiLayout::At(Vec2(0, 0), Vec2(200, 200)), glm::vec4(1));
    Probe& probe = pad.gameObject().AddComponent<Probe>();
    EventSystem& events = EventSystem::Of(device);
    InputState& state = InputState::Of(device);
    InputTranslator input;
    const Vec2 size(1280, 720);
    // finger ids from the system are large and arbitrary; the second finger gets index 1
    input.Translate(Finger(SDL_FINGERDOWN, 987654, 0.05f, 0.95f), size, size, events, state);
    // Lands at x = 0.05 * 1280 = 64 and, measured from the bottom, y = (1 - 0.9) * 720 = 72,
    // inside the 200 x 200 pad.
    input.Translate(Finger(SDL_FINGERDOWN, 31337, 0.05f, 0.9f), size, size, events, state);
    input.Translate(Finger(SDL_FINGERDOWN, 555, 0.9f, 0.05f), size, size, events, state);  // top right: misses the pad
    // The position would hit the pad at (10, 10) from the bottom left, so a copy that got through
    // would show up as an extra entry in the probe.
    SDL_Event synthetic{};
    synthetic.type = SDL_MOUSEBUTTONDOWN;
    synthetic.button.which = SDL_TOUCH_MOUSEID;  // the system's mouse copy of a touch is ignored
    synthetic.button.button = SDL_BUTTON_LEFT;
    synthetic.button.x = 10;
    synthetic.button.y = 710;
    input.Translate(synthetic, size, size, events, state);
    input.Translate(Finger(SDL_FINGERUP, 987654, 0.05f, 0.95f), size, size, events, state);
    input.Translate(Finger(SDL_FINGERDOWN, 42, 0.06f, 0.95f), size, size, events, state);  // reuses the free index 0
    events.Process(device);
    // The finger that missed the pad leaves no entry, though it still takes an index.
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"down#0", "down#1", "up#0", "down#0"}));
    EXPECT_TRUE(events.IsPointerDown(2)) << "the third finger holds index 2 over nothing";
}

namespace {
SDL_Event KeyEvent(Uint32 type, SDL_Scancode code, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
}
// Carries SDL's raw signed 16-bit value, from -32768 to 32767.
SDL_Event Axis(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}
}  // namespace

// One input state is carried through the whole test: W and the right button stay held from their
// press until the focus is lost at the end, so these steps cannot be reordered freely.
TEST(InputTranslator, KeysButtonsAndControllersLandInTheInputState) {
    Device device(DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt});
    Device::Scope scope(device);
    EventSystem& events = EventSystem::Of(device);
    InputState& state = InputState::Of(device);
    InputTranslator input;
    const Vec2 size(1280, 720);
    auto send = [&](const SDL_Event& e) { input.Translate(e, size, size, events, state); };

    send(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W));
    send(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_D));
    send(KeyEvent(SDL_KEYUP, SDL_SCANCODE_D));  // a tap inside one frame
    EXPECT_TRUE(state.IsKeyDown(SDL_SCANCODE_W));
    EXPECT_FALSE(state.IsKeyDown(SDL_SCANCODE_D));
    EXPECT_TRUE(state.KeyWentDown(SDL_SCANCODE_D)) << "the tap is still seen this frame";
    // Starting a new frame forgets the presses of the last one, while held keys stay down.
    state.BeginFrame();
    send(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W, 1));  // auto-repeat
    EXPECT_FALSE(state.KeyWentDown(SDL_SCANCODE_W)) << "a repeat is no new press";
    EXPECT_FALSE(state.KeyWentDown(SDL_SCANCODE_D));

    SDL_Event right{};
    right.type = SDL_MOUSEBUTTONDOWN;
    right.button.button = SDL_BUTTON_RIGHT;
    // SDL counts mouse pixels from the top, so y = 20 in a window 720 high becomes 700.
    right.button.x = 100;
    right.button.y = 20;
    send(right);
    EXPECT_TRUE(state.IsMouseButtonDown(SDL_BUTTON_RIGHT));
    EXPECT_EQ(state.MousePressPosition(SDL_BUTTON_RIGHT), Vec2(100, 700)) << "from the bottom-left, as pointers";
    // Processed first, so that a wrongly forwarded press would have reached the event system by
    // the time it is asked.
    events.Process(device);
    EXPECT_FALSE(events.IsPointerDown(kMousePointerId)) << "only the left button is a pointer";

    // The raw range has one more step below zero than above, yet both ends must give exactly 1 in
    // size; -32768 / 32767 would overshoot to about -1.00003. Half a trigger pull, 16384 / 32767,
    // is about 0.50002, hence the tolerance.
    send(Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    send(Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768));
    send(Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384));
    EXPECT_FLOAT_EQ(state.ControllerAxis(SDL_CONTROLLER_AXIS_LEFTX), 1.0f);
    EXPECT_FLOAT_EQ(state.ControllerAxis(SDL_CONTROLLER_AXIS_LEFTY), -1.0f);
    EXPECT_NEAR(state.ControllerAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 0.5f, 1e-4f);
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    send(removed);
    EXPECT_EQ(state.ControllerAxis(SDL_CONTROLLER_AXIS_LEFTX), 0.0f) << "an unplugged pad's sticks rest";

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No release was sent for W or the right button, so only the loss of focus can clear them.
    send(focus);
    EXPECT_FALSE(state.IsKeyDown(SDL_SCANCODE_W)) << "releases that go to another window would leave keys stuck";
    EXPECT_FALSE(state.IsMouseButtonDown(SDL_BUTTON_RIGHT));
}
