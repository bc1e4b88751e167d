// The joystick on its own: the radius mapping, its events and their order, a held thumb, the
// stationary thumb and the release by code. Input arrives as pointer events of the event system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Device.h"
#include "engine/core/SceneFile.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiFactory.h"
#include "game/GameSetup.h"
#include "game/ui/UIJoystick.h"

using namespace Ruckmoor;
using Engine::Vec2;
using Engine::Vec3;

namespace {

/// A 200 x 200 joystick in the middle of a 1280 x 720 screen, its thumb a child at the centre.
struct Joystick : ::testing::Test {
    Engine::Device device{Engine::DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt}};
    Engine::Device::Scope scope{device};
    UIJoystick* stick = nullptr;
    Engine::SceneObject* thumbObject = nullptr;
    std::vector<std::string> journal;
    const Vec2 centre{640, 360};

    Joystick() {
        Engine::Screen::Of(device) = Engine::Screen{1280, 720};
        Engine::Canvas& canvas = Engine::UiFactory::CreateCanvas(device, "HUD");
        auto& base = Engine::UiFactory::CreateImage(canvas.gameObject(), "Stick",
                                                    Engine::UiLayout::At(Vec2(0.5f), Vec2(200, 200)), glm::vec4(1));
        auto& thumb = Engine::UiFactory::CreateImage(base.gameObject(), "Thumb",
                                                     Engine::UiLayout::At(Vec2(0.5f), Vec2(60, 60)), glm::vec4(1));
        thumb.raycastTarget = false;
        thumbObject = &thumb.gameObject();
        stick = &base.gameObject().AddComponent<UIJoystick>();
        stick->target = thumbObject;
        Frame();
    }
    Engine::EventSystem& events() { return Engine::EventSystem::Of(device); }
    void Frame() {
        events().Process(device);
        device.RunFrame(1.0f / 60);
    }
    Vec3 thumbLocal() const { return thumbObject->transform().localPosition(); }
    /// Journals every event as "name" or "name x,y", each handler with its own tag.
    void Listen(const std::string& tag) {
        stick->onDragBegin.Subscribe([this, tag] { journal.push_back(tag + "begin"); });
        stick->onDrag.Subscribe([this, tag](Vec2 p) {
            journal.push_back(tag + "drag " + std::to_string(p.x).substr(0, 4) + "," + std::to_string(p.y).substr(0, 4));
        });
        stick->onDownPointer.Subscribe([this, tag] { journal.push_back(tag + "down"); });
        stick->onDragEnd.Subscribe([this, tag] { journal.push_back(tag + "end"); });
    }
    /// Drags pointer 0 from the centre to `local` (relative to the centre) over two frames.
    void DragTo(Vec2 local) {
        events().PointerDown(0, centre);
        events().PointerMove(0, centre + local);
        Frame();
    }
};

}  // namespace

TEST_F(Joystick, TheRadiusMapsTheThumbOffsetToTheOutput) {
    struct Case {
        const char* name;
        float radius;
        Vec2 dragTo;       ///< where the pointer goes, relative to the centre
        Vec2 wantThumb;    ///< the thumb's local position afterwards
        Vec2 wantOutput;
    };
    const Case cases[] = {
        {"beyond the radius the thumb is pulled back onto the circle", 50, {80, 0}, {50, 0}, {1, 0}},
        {"inside the radius the offset is divided by it", 50, {30, 40}, {30, 40}, {0.6f, 0.8f}},
        {"a diagonal beyond the radius keeps its direction", 50, {-60, -80}, {-30, -40}, {-0.6f, -0.8f}},
        {"radius exactly 2 gives nothing", 2, {1, 1}, {1, 1}, {0, 0}},
        {"radius 1.5 gives nothing", 1.5f, {3, 0}, {1.5f, 0}, {0, 0}},
        {"radius 0.5 is damped to a third", 0.5f, {0.3f, 0}, {0.3f, 0}, {0.3f / 0.5f / 3, 0}},
        {"radius 0.5 clamps, then damps", 0.5f, {3, 4}, {0.3f, 0.4f}, {0.6f / 3, 0.8f / 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stick->radius = c.radius;
        Engine::PointerEventData data;
        data.position = centre + c.dragTo;
        stick->OnDrag(data);
        EXPECT_NEAR(thumbLocal().x, c.wantThumb.x, 1e-4f);
        EXPECT_NEAR(thumbLocal().y, c.wantThumb.y, 1e-4f);
        EXPECT_NEAR(thumbLocal().z, 0, 1e-4f);
        EXPECT_NEAR(stick->position.x, c.wantOutput.x, 1e-5f);
        EXPECT_NEAR(stick->position.y, c.wantOutput.y, 1e-5f);
    }
    EXPECT_FLOAT_EQ(UIJoystick::RadiusFactor(50), 1);
    EXPECT_FLOAT_EQ(UIJoystick::RadiusFactor(2.01f), 1);
    EXPECT_FLOAT_EQ(UIJoystick::RadiusFactor(1), 0);
    EXPECT_FLOAT_EQ(UIJoystick::RadiusFactor(0), 0.5f);
}

TEST_F(Joystick, EventsComeInOrderAndEachCallsItsHandlersInSubscriptionOrder) {
    Listen("A:");
    Listen("B:");
    DragTo({0, 100});  // down, then a move past the drag threshold
    Frame();           // the thumb is held still: the output is raised again
    events().PointerUp(0, centre + Vec2(0, 100));
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"A:down", "B:down", "A:begin", "B:begin", "A:drag 0.00,1.00",
                                                 "B:drag 0.00,1.00", "A:drag 0.00,1.00", "B:drag 0.00,1.00", "A:end",
                                                 "B:end"}));
}

TEST_F(Joystick, AnUnsubscribedHandlerHearsNoMore) {
    int first = 0, second = 0;
    const auto id = stick->onDragBegin.Subscribe([&] { ++first; });
    stick->onDragBegin.Subscribe([&] { ++second; });
    DragTo({0, 30});
    stick->onDragBegin.Unsubscribe(id);
    events().PointerUp(0, centre);
    DragTo({0, 30});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST_F(Joystick, AThumbHeldStillKeepsSteeringEveryFrame) {
    std::vector<Vec2> raised;
    stick->onDrag.Subscribe([&](Vec2 p) { raised.push_back(p); });
    DragTo({0, 25});
    for (int i = 0; i < 4; ++i) Frame();  // no pointer moves at all
    ASSERT_EQ(raised.size(), 5u);
    for (Vec2 p : raised) EXPECT_EQ(p, Vec2(0, 0.5f));
    EXPECT_TRUE(stick->isDragging);
}

TEST_F(Joystick, AStationaryThumbIsAButtonThatNeverMoves) {
    stick->StationaryThumb = true;
    Listen("");
    DragTo({70, 20});
    Frame();
    events().PointerMove(0, centre + Vec2(-40, 90));
    Frame();
    events().PointerUp(0, centre + Vec2(-40, 90));
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"down", "begin", "drag 0.00,0.00", "drag 0.00,0.00", "drag 0.00,0.00",
                                                 "end"}));
    EXPECT_EQ(thumbLocal(), Vec3(0));
    EXPECT_EQ(stick->position, Vec2(0));
}

TEST_F(Joystick, ReleaseByCodeNeedsNoEventDataNorADrag) {
    Listen("");
    stick->position = Vec2(0.4f, 0.2f);  // as left by an earlier drag
    stick->OnEndDrag();
    EXPECT_EQ(journal, (std::vector<std::string>{"end"}));
    EXPECT_EQ(stick->position, Vec2(0));
    EXPECT_FALSE(stick->isDragging);

    DragTo({40, 0});
    journal.clear();
    stick->OnEndDrag();  // a respawn lets go while a finger still holds the stick
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"end"})) << "no output is raised after the release";
    EXPECT_NEAR(thumbLocal().x, 40, 1e-4f) << "the thumb stays where the drag left it";
}

TEST_F(Joystick, APressWithoutSubscribersChangesNothing) {
    events().PointerDown(0, centre);
    Frame();
    EXPECT_FALSE(stick->isDragging);
    EXPECT_EQ(stick->position, Vec2(0));
    EXPECT_EQ(thumbLocal(), Vec3(0));
}

TEST(JoystickSceneFile, ARadiusTooSmallToSteerIsRefusedWithAnError) {
    RegisterGameTypes();
    struct Case {
        const char* name;
        nlohmann::json radius;
        float want;
        bool refused;
    };
    const Case cases[] = {
        {"radius 2 would give nothing", 2, 50, true},
        {"radius 1.5 would give nothing", 1.5, 50, true},
        {"radius 0.5 would give a third", 0.5, 50, true},
        {"a negative radius", -10, 50, true},
        {"just above 2 steers at full strength", 2.5, 2.5f, false},
        {"the usual size", 80, 80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Device device(Engine::DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt});
        auto log = device.log.Capture();
        Engine::Device::Scope scope(device);
        const nlohmann::json doc = {
            {"objects",
             {{{"name", "Stick"},
               {"components",
                {{{"type", "RectTransform"}}, {{"type", "UIJoystick"}, {"radius", c.radius}}}},
               {"children", {{{"name", "Thumb"}, {"components", {{{"type", "RectTransform"}}}}}}}}}}};
        Engine::BuildSceneObjects(device, doc, "Test");
        auto* stick = device.FindObject("Stick")->GetComponent<UIJoystick>();
        ASSERT_NE(stick, nullptr);
        EXPECT_FLOAT_EQ(stick->radius, c.want);
        EXPECT_EQ(stick->target.Get(), device.FindObject("Thumb")) << "the child named Thumb by default";
        EXPECT_EQ(log->ContainsPrefix(Engine::LogLevel::Error, "Scene file: component UIJoystick: radius"), c.refused);
    }
}
