// Keys, mouse, game controller, touch and replayed vectors all reach the game as the same
// joystick output: SDL events go through the presentation's translation and the event system
// into the real HUD of a match scene, as in a windowed run.
#include <gtest/gtest.h>

#include <functional>
#include <SDL.h>

#include "HudFixture.h"
#include "engine/app/SyntheticInput.h"

using namespace Ruckmoor;
using namespace Ruckmoor::Testing;
using Engine::Vec2;
namespace Synthetic = Engine::SyntheticInput;

namespace {

struct Desktop : HudFixture {
    void SetUp() override { Build(); }
    Engine::Presentation& p() { return *presentation; }
    void Key(SDL_Scancode code, bool down) { Synthetic::Key(p(), code, down); }
    static void ExpectNear(Vec2 got, Vec2 want) {
        EXPECT_NEAR(got.x, want.x, 1e-3f) << "got (" << got.x << ", " << got.y << ")";
        EXPECT_NEAR(got.y, want.y, 1e-3f) << "got (" << got.x << ", " << got.y << ")";
    }
};

/// One way to hold a stick and to let go of it again.
struct Source {
    const char* name;
    bool aim;  ///< which stick it holds
    std::function<void(Desktop&)> hold, release;
};

}  // namespace

TEST_F(Desktop, EveryInputDeviceGivesTheSameStickOutput) {
    const Vec2 right(120, 0);  // past the radius, so every source ends at full deflection
    const Source sources[] = {
        {"key D", false, [](Desktop& t) { t.Key(SDL_SCANCODE_D, true); },
         [](Desktop& t) { t.Key(SDL_SCANCODE_D, false); }},
        {"arrow key Right", false, [](Desktop& t) { t.Key(SDL_SCANCODE_RIGHT, true); },
         [](Desktop& t) { t.Key(SDL_SCANCODE_RIGHT, false); }},
        {"mouse drag on the move stick", false,
         [&](Desktop& t) {
             Synthetic::MouseButton(t.p(), SDL_BUTTON_LEFT, true, t.CentreOf(*t.move));
             Synthetic::MouseMove(t.p(), t.CentreOf(*t.move) + right);
         },
         [&](Desktop& t) { Synthetic::MouseButton(t.p(), SDL_BUTTON_LEFT, false, t.CentreOf(*t.move) + right); }},
        {"controller left stick", false,
         [](Desktop& t) { Synthetic::ControllerAxis(t.p(), SDL_CONTROLLER_AXIS_LEFTX, 1); },
         [](Desktop& t) { Synthetic::ControllerAxis(t.p(), SDL_CONTROLLER_AXIS_LEFTX, 0); }},
        {"touch drag on the move stick", false,
         [&](Desktop& t) {
             Synthetic::Touch(t.p(), 77, Synthetic::TouchPhase::Down, t.CentreOf(*t.move));
             Synthetic::Touch(t.p(), 77, Synthetic::TouchPhase::Move, t.CentreOf(*t.move) + right);
         },
         [&](Desktop& t) { Synthetic::Touch(t.p(), 77, Synthetic::TouchPhase::Up, t.CentreOf(*t.move) + right); }},
        {"replayed move vector", false,
         [](Desktop& t) { DesktopInput::SetScriptedVector(t.device, DesktopInput::Stick::Move, Vec2(1, 0)); },
         [](Desktop& t) { DesktopInput::SetScriptedVector(t.device, DesktopInput::Stick::Move, std::nullopt); }},
        {"mouse held right of the soldier", true,
         [](Desktop& t) { Synthetic::MouseButton(t.p(), SDL_BUTTON_LEFT, true, t.Window(Vec2(900, 360))); },
         [](Desktop& t) { Synthetic::MouseButton(t.p(), SDL_BUTTON_LEFT, false, t.Window(Vec2(900, 360))); }},
        {"controller right stick", true,
         [](Desktop& t) { Synthetic::ControllerAxis(t.p(), SDL_CONTROLLER_AXIS_RIGHTX, 1); },
         [](Desktop& t) { Synthetic::ControllerAxis(t.p(), SDL_CONTROLLER_AXIS_RIGHTX, 0); }},
        {"touch drag on the aim stick", true,
         [&](Desktop& t) {
             Synthetic::Touch(t.p(), 5, Synthetic::TouchPhase::Down, t.CentreOf(*t.aim));
             Synthetic::Touch(t.p(), 5, Synthetic::TouchPhase::Move, t.CentreOf(*t.aim) + right);
         },
         [&](Desktop& t) { Synthetic::Touch(t.p(), 5, Synthetic::TouchPhase::Up, t.CentreOf(*t.aim) + right); }},
    };
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        UIJoystick& stick = s.aim ? *aim : *move;
        UIJoystick& other = s.aim ? *move : *aim;
        std::vector<Vec2> raised;
        int begins = 0, ends = 0;
        const auto d = stick.onDrag.Subscribe([&](Vec2 v) { raised.push_back(v); });
        const auto b = stick.onDragBegin.Subscribe([&] { ++begins; });
        const auto e = stick.onDragEnd.Subscribe([&] { ++ends; });
        s.hold(*this);
        Frame(3);
        ExpectNear(stick.position, Vec2(1, 0));
        ASSERT_EQ(raised.size(), 3u) << "raised from the first frame on, every frame";
        ExpectNear(raised.back(), Vec2(1, 0));
        EXPECT_EQ(begins, 1);
        EXPECT_FALSE(other.isDragging) << "the other stick stays free";
        s.release(*this);
        Frame();
        EXPECT_FALSE(stick.isDragging);
        EXPECT_EQ(stick.position, Vec2(0));
        EXPECT_EQ(ends, 1);
        stick.onDrag.Unsubscribe(d);
        stick.onDragBegin.Unsubscribe(b);
        stick.onDragEnd.Unsubscribe(e);
    }
}

TEST_F(Desktop, KeysCombineIntoUnitDirectionsAndCancelOut) {
    Key(SDL_SCANCODE_W, true);
    Key(SDL_SCANCODE_D, true);
    Frame();
    ExpectNear(move->position, Vec2(0.7071f, 0.7071f));
    Key(SDL_SCANCODE_W, false);
    Key(SDL_SCANCODE_A, true);  // left and right at once
    Frame();
    EXPECT_FALSE(move->isDragging);
    Key(SDL_SCANCODE_D, false);
    Frame();
    ExpectNear(move->position, Vec2(-1, 0));
}

TEST_F(Desktop, AKeyTappedWithinOneFrameStillHoldsTheStickForThatFrame) {
    int begins = 0, ends = 0;
    move->onDragBegin.Subscribe([&] { ++begins; });
    move->onDragEnd.Subscribe([&] { ++ends; });
    Key(SDL_SCANCODE_S, true);
    Key(SDL_SCANCODE_S, false);
    Frame();
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(move->isDragging);
}

TEST_F(Desktop, MouseAimStartsAtTheAimOriginAndOnlyWhileTheFireButtonIsHeld) {
    Synthetic::MouseMove(p(), Window(Vec2(640, 600)));
    Frame();
    EXPECT_FALSE(aim->isDragging) << "moving the mouse alone does not fire";
    desktop->aimOrigin = Vec2(200, 200);  // where the soldier stands on screen
    Synthetic::MouseButton(p(), SDL_BUTTON_LEFT, true, Window(Vec2(200, 500)));
    Frame();
    ExpectNear(aim->position, Vec2(0, 1));
    Synthetic::MouseMove(p(), Window(Vec2(100, 200)));
    Frame();
    ExpectNear(aim->position, Vec2(-1, 0));
    Synthetic::MouseButton(p(), SDL_BUTTON_LEFT, false, Window(Vec2(100, 200)));
    Frame();
    EXPECT_FALSE(aim->isDragging);
}

TEST_F(Desktop, AMousePressOnAWidgetBelongsToTheWidget) {
    Synthetic::MouseButton(p(), SDL_BUTTON_LEFT, true, CentreOf(*move));
    Synthetic::MouseMove(p(), CentreOf(*move) + Vec2(0, -200));  // window y grows downwards
    Frame();
    ExpectNear(move->position, Vec2(0, 1));
    EXPECT_FALSE(aim->isDragging) << "a press on the move stick is no fire press";
}

TEST_F(Desktop, ControllerFireShootsWhereTheAimLastPointed) {
    Synthetic::ControllerAxis(p(), SDL_CONTROLLER_AXIS_RIGHTY, 1);  // the pad's +y is down
    Frame();
    ExpectNear(aim->position, Vec2(0, -1));
    Synthetic::ControllerAxis(p(), SDL_CONTROLLER_AXIS_RIGHTY, 0);
    Frame();
    EXPECT_FALSE(aim->isDragging);
    Synthetic::ControllerAxis(p(), SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.4f);
    Frame();
    EXPECT_FALSE(aim->isDragging) << "under half travel the trigger does not fire";
    Synthetic::ControllerAxis(p(), SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.9f);
    Frame();
    ExpectNear(aim->position, Vec2(0, -1));
    Synthetic::ControllerAxis(p(), SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    Synthetic::ControllerButton(p(), SDL_CONTROLLER_BUTTON_RIGHTSTICK, true);
    Frame();
    ExpectNear(aim->position, Vec2(0, -1));
}

TEST_F(Desktop, ARestingPadInsideTheDeadZoneHoldsNothing) {
    Synthetic::ControllerAxis(p(), SDL_CONTROLLER_AXIS_LEFTX, 0.2f);
    Synthetic::ControllerAxis(p(), SDL_CONTROLLER_AXIS_RIGHTY, -0.15f);
    Frame();
    EXPECT_FALSE(move->isDragging);
    EXPECT_FALSE(aim->isDragging);
    Synthetic::ControllerAxis(p(), SDL_CONTROLLER_AXIS_LEFTX, 0.5f);  // half a push steers
    Frame();
    ExpectNear(move->position, Vec2(0.5f, 0));
}

TEST_F(Desktop, AHiddenStickIsLetGoAndIgnored) {
    Key(SDL_SCANCODE_W, true);
    Frame();
    ASSERT_TRUE(move->isDragging);
    move->gameObject().SetActive(false);  // the HUD hides the controls while the soldier is dead
    Frame();
    move->OnEndDrag();  // the respawn releases the sticks by code
    move->gameObject().SetActive(true);
    Key(SDL_SCANCODE_W, false);
    Frame();
    EXPECT_FALSE(move->isDragging);
    Key(SDL_SCANCODE_W, true);
    Frame();
    ExpectNear(move->position, Vec2(0, 1));
}

struct DesktopBindings : HudFixture {};

TEST_F(DesktopBindings, KeysAndButtonsComeFromTheSettingsAndUnknownNamesAreReported) {
    auto& t = *this;
    t.device.settings.Set("input.moveUp", "I, Keypad 8, Wx");
    t.device.settings.Set("input.fireMouseButton", "right");
    t.device.settings.Set("input.controllerMoveStick", "sideways");
    t.Build();
    EXPECT_TRUE(t.log->Contains(Engine::LogLevel::Warning, "Settings: input.moveUp: unknown input \"Wx\" ignored"));
    EXPECT_TRUE(t.log->Contains(Engine::LogLevel::Warning,
                                "Settings: input.controllerMoveStick: expected left, right or none, not \"sideways\""));
    Synthetic::Key(*t.presentation, SDL_SCANCODE_W, true);
    t.Frame();
    EXPECT_FALSE(t.move->isDragging) << "W no longer moves";
    Synthetic::Key(*t.presentation, SDL_SCANCODE_W, false);
    Synthetic::Key(*t.presentation, SDL_SCANCODE_KP_8, true);
    t.Frame();
    EXPECT_EQ(t.move->position, Vec2(0, 1));
    Synthetic::MouseButton(*t.presentation, SDL_BUTTON_LEFT, true, t.Window(Vec2(900, 360)));
    t.Frame();
    EXPECT_FALSE(t.aim->isDragging) << "the left button no longer fires";
    Synthetic::MouseButton(*t.presentation, SDL_BUTTON_RIGHT, true, t.Window(Vec2(900, 360)));
    t.Frame();
    EXPECT_TRUE(t.aim->isDragging);
}

TEST_F(Desktop, AVectorTooShortToPassTheDragThresholdStillSteers) {
    // 0.05 of an 80-unit radius is 4 px: a finger would not have begun a drag yet
    DesktopInput::SetScriptedVector(device, DesktopInput::Stick::Move, Vec2(0.05f, 0));
    Frame();
    EXPECT_TRUE(move->isDragging);
    ExpectNear(move->position, Vec2(0.05f, 0));
    DesktopInput::SetScriptedVector(device, DesktopInput::Stick::Move, Vec2(0, 0));  // held at the centre
    Frame();
    EXPECT_TRUE(move->isDragging);
    ExpectNear(move->position, Vec2(0, 0));
}

TEST_F(Desktop, TwoFingersHoldBothSticksAtOnceAndLiftOneByOne) {
    using Synthetic::TouchPhase;
    Synthetic::Touch(p(), 9001, TouchPhase::Down, CentreOf(*move));
    Synthetic::Touch(p(), 42, TouchPhase::Down, CentreOf(*aim));
    Synthetic::Touch(p(), 9001, TouchPhase::Move, CentreOf(*move) + Vec2(0, -100));
    Synthetic::Touch(p(), 42, TouchPhase::Move, CentreOf(*aim) + Vec2(-100, 0));
    Frame();
    ExpectNear(move->position, Vec2(0, 1));
    ExpectNear(aim->position, Vec2(-1, 0));
    Synthetic::Touch(p(), 42, TouchPhase::Up, CentreOf(*aim) + Vec2(-100, 0));
    Synthetic::Touch(p(), 9001, TouchPhase::Move, CentreOf(*move) + Vec2(100, 0));
    Frame();
    EXPECT_FALSE(aim->isDragging);
    ExpectNear(move->position, Vec2(1, 0));  // the other finger keeps steering
}
