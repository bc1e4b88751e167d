#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransformUtility.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

/// Records every pointer event it receives, as a joystick would see them.
struct Recorder : Component, IPointerDownHandler, IBeginDragHandler, IDragHandler, IEndDragHandler {
    std::vector<std::string>* journal = nullptr;
    std::string tag;
    Vec2 lastPosition{-1, -1};
    Camera* lastCamera = reinterpret_cast<Camera*>(1);
    void Note(const std::string& what, const PointerEventData& d) {
        journal->push_back(tag + ":" + what + "#" + std::to_string(d.pointerId));
        lastPosition = d.position;
        lastCamera = d.pressEventCamera;
    }
    void OnPointerDown(PointerEventData& d) override { Note("down", d); }
    void OnBeginDrag(PointerEventData& d) override { Note("begin", d); }
    void OnDrag(PointerEventData& d) override { Note("drag", d); }
    void OnEndDrag(PointerEventData& d) override { Note("end", d); }
};

struct Routing : UiFixture {
    std::vector<std::string> journal;
    Recorder& AddStick(const std::string& name, Vec2 anchor, Vec2 size) {
        Image& img = UiFactory::CreateImage(root(), name, UiLayout::At(anchor, size), glm::vec4(1));
        auto& r = img.gameObject().AddComponent<Recorder>();
        r.journal = &journal;
        r.tag = name;
        return r;
    }
};

}  // namespace

TEST_F(Routing, DragSequenceGoesToTheTopmostWidgetOnly) {
    AddStick("below", Vec2(0.5f), Vec2(400, 400));
    Recorder& above = AddStick("above", Vec2(0.5f), Vec2(200, 200));  // created later: drawn on top
    Down(kMousePointerId, {640, 360});
    Move(kMousePointerId, {645, 362});  // under the drag threshold: no drag yet
    Move(kMousePointerId, {700, 380});
    Move(kMousePointerId, {720, 390});
    Up(kMousePointerId, {720, 390});
    EXPECT_EQ(journal, (std::vector<std::string>{"above:down#-1", "above:begin#-1", "above:drag#-1", "above:drag#-1",
                                                 "above:end#-1"}));
    EXPECT_EQ(above.lastPosition, Vec2(720, 390));
    EXPECT_EQ(above.lastCamera, nullptr) << "a screen-space canvas records no camera";
}

TEST_F(Routing, PressOutsideTheTopWidgetReachesTheOneBelowAndEmptySpaceNobody) {
    AddStick("below", Vec2(0.5f), Vec2(400, 400));
    AddStick("above", Vec2(0.5f), Vec2(200, 200));
    Down(0, {640 + 150, 360});  // inside below only
    Up(0, {640 + 150, 360});
    Down(1, {10, 10});  // nothing there
    Up(1, {10, 10});
    EXPECT_EQ(journal, (std::vector<std::string>{"below:down#0"}));
}

TEST_F(Routing, APanelWithoutHandlersBlocksWhatLiesBehindIt) {
    AddStick("stick", Vec2(0.5f), Vec2(200, 200));
    Image& panel = UiFactory::CreateImage(root(), "panel", UiLayout::Stretch(), glm::vec4(0, 0, 0, 0.5f));
    Down(0, {640, 360});
    EXPECT_TRUE(journal.empty());
    Up(0, {640, 360});
    panel.gameObject().SetActive(false);  // hidden panels are passed through
    Down(0, {640, 360});
    EXPECT_EQ(journal, (std::vector<std::string>{"stick:down#0"}));
}

TEST_F(Routing, TwoTouchesDragTwoWidgetsAtOnce) {
    AddStick("move", Vec2(0.15f, 0.25f), Vec2(200, 200));
    AddStick("aim", Vec2(0.85f, 0.25f), Vec2(200, 200));
    const Vec2 left(0.15f * 1280, 0.25f * 720), right(0.85f * 1280, 0.25f * 720);
    events().PointerDown(0, left);
    events().PointerDown(1, right);
    Frame();
    events().PointerMove(0, left + Vec2(40, 0));
    events().PointerMove(1, right + Vec2(0, 40));
    Frame();
    Up(1, right + Vec2(0, 40));  // the aim thumb lifts first; the move thumb keeps dragging
    Move(0, left + Vec2(60, 0));
    Up(0, left + Vec2(60, 0));
    EXPECT_EQ(journal, (std::vector<std::string>{"move:down#0", "aim:down#1", "move:begin#0", "move:drag#0", "aim:begin#1",
                                                 "aim:drag#1", "aim:end#1", "move:drag#0", "move:end#0"}));
}

TEST_F(Routing, ButtonClicksOnlyWhenReleasedOverItself) {
    Button& b = UiFactory::CreateButton(root(), "Play", UiLayout::At(Vec2(0.5f), Vec2(200, 80)), "Play");
    int clicks = 0;
    b.onClick.Subscribe([&] { ++clicks; });
    Click({640, 360});
    EXPECT_EQ(clicks, 1);
    Down(kMousePointerId, {640, 360});
    Up(kMousePointerId, {100, 100});  // slid off before releasing
    EXPECT_EQ(clicks, 1);
    b.interactable = false;
    Click({640, 360});
    EXPECT_EQ(clicks, 1);
}

TEST_F(Routing, LayoutFollowsTheWindowSizeAndKeepsMovedElements) {
    // a thumb anchored to the bottom-right corner stays 100 px in from it when the window grows
    RectTransform& corner = UiFactory::CreateElement(root(), "corner", UiLayout::At(Vec2(1, 0), Vec2(50, 50), Vec2(-100, 100)));
    canvas->UpdateLayout();
    EXPECT_EQ(Vec2(corner.transform().position()), Vec2(1180, 100));
    corner.transform().SetPosition(Vec3(1000, 200, 0));  // moved by code (a dragged thumb)
    Screen::Of(device) = Screen{1920, 1080};
    canvas->UpdateLayout();
    EXPECT_EQ(Vec2(corner.transform().position()), Vec2(1000 + 640, 200));
    EXPECT_EQ(corner.anchoredPosition(), Vec2(-280, 200));

    // a reference resolution scales the canvas units to the screen
    canvas->referenceResolution = Vec2(1280, 720);
    canvas->UpdateLayout();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.5f);
    EXPECT_EQ(canvas->CanvasSize(), Vec2(1280, 720));
    Vec2 local;
    ASSERT_TRUE(ScreenPointToLocalPointInRectangle(corner, Vec2(1920 - 420, 300), nullptr, local));
    EXPECT_NEAR(local.x, 0, 1e-3f);
    EXPECT_NEAR(local.y, 0, 1e-3f);
}

TEST_F(Routing, WorldSpaceCanvasIsHitThroughItsCameraAndTheRectPlaneProjection) {
    auto& camObj = device.CreateObject("Main Camera");
    camObj.transform().SetPosition(Vec3(0, 0, -10));
    Camera& cam = camObj.AddComponent<Camera>();
    auto& soldier = device.CreateObject("Soldier");
    Canvas& overhead = UiFactory::CreateWorldCanvas(soldier, "Overhead", Vec2(200, 100), 0.01f);
    Image& label = UiFactory::CreateImage(overhead.gameObject(), "Label", UiLayout::Stretch(), glm::vec4(1));
    auto& r = label.gameObject().AddComponent<Recorder>();
    r.journal = &journal;
    r.tag = "label";
    // the 2 x 1 unit panel sits at the origin facing the camera: the screen centre is on it
    Down(0, {640, 360});
    EXPECT_EQ(journal, (std::vector<std::string>{"label:down#0"}));
    EXPECT_EQ(r.lastCamera, &cam) << "the press records the camera that sees the canvas";
    Up(0, {640, 360});
    const Vec3 right = cam.WorldToScreenPoint(Vec3(1.2f, 0, 0));
    Down(1, Vec2(right));
    EXPECT_EQ(journal.size(), 1u) << "beyond the panel's edge";
    Vec3 world;
    RectTransform& rt = *label.rectTransform();
    ASSERT_TRUE(ScreenPointToWorldPointInRectangle(rt, Vec2(cam.WorldToScreenPoint(Vec3(0.5f, 0.25f, 0))), &cam, world));
    EXPECT_NEAR(glm::distance(world, Vec3(0.5f, 0.25f, 0)), 0, 1e-3f);
    soldier.transform().SetRotation(QuatFromYaw(90));  // seen edge-on: no projection
    EXPECT_FALSE(ScreenPointToWorldPointInRectangle(rt, Vec2(640, 360), &cam, world));
}
