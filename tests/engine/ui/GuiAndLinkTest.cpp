#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/Gui.h"
#include "engine/ui/GuiFrame.h"
#include "engine/ui/LinkOpener.h"
#include "engine/ui/ProceduralSprites.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {
struct Overlay : Component, IGuiDrawer {
    bool padded = false;
    Vec2 measured{0, 0};
    void OnEnable() override { GuiRegistry::Of(device()).Add(this); }
    void OnDisable() override { GuiRegistry::Of(device()).Remove(this); }
    void OnGUI(Gui& gui) override {
        const int w = gui.screenWidth(), h = gui.screenHeight();
        gui.Box(Rect{float(w / 4), float(h / 4), float(w / 2), float(h / 2)}, "a\nb\n");
        GuiStyle style = gui.skin.GetStyle("label");
        style.normal.background = ProceduralSprites::White()->texture;
        style.padding = RectOffset{10, 10, 10, 10};
        measured = gui.CalcSize("hello", style);
        gui.Label(Rect{5, 6, measured.x, measured.y}, "hello", style);
    }
};
}  // namespace

TEST_F(UiFixture, ImmediateGuiDrawsHeadlessAndMeasuresWithPadding) {
    Screen::Of(device) = Screen{1080, 1920};
    auto& overlay = device.CreateObject("Debug").AddComponent<Overlay>();
    UiFactory::CreateText(root(), "Score", UiLayout::At(Vec2(0.5f), Vec2(200, 50)), "TEAM <color=#FF0000>Red</color>");
    GuiFrame frame;
    UiFrameStats stats;
    ImDrawData* data = PaintUiFrame(device, frame, nullptr, &stats);
    ASSERT_NE(data, nullptr);
    EXPECT_GT(data->TotalVtxCount, 0);
    EXPECT_EQ(stats.shapes, 1u);
    const auto& calls = GuiRegistry::Of(device).lastFrame;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, GuiDrawCall::Kind::Box);
    EXPECT_EQ(calls[0].rect.x, 270);
    EXPECT_EQ(calls[0].rect.x + calls[0].rect.width, 810);
    EXPECT_EQ(calls[0].rect.y, 480);
    EXPECT_EQ(calls[0].rect.y + calls[0].rect.height, 1440);
    // the padding adds 20 to both measures of the bare text
    GuiStyle bare;
    Gui probe(ImGui::GetBackgroundDrawList(), frame.font(), Vec2(1080, 1920), nullptr);
    EXPECT_FLOAT_EQ(overlay.measured.x, probe.CalcSize("hello", bare).x + 20);
    EXPECT_FLOAT_EQ(overlay.measured.y, bare.fontSize + 20);
    EXPECT_GT(overlay.measured.x, 20);
    overlay.SetEnabled(false);
    PaintUiFrame(device, frame, nullptr);
    EXPECT_TRUE(GuiRegistry::Of(device).lastFrame.empty());
}

TEST_F(UiFixture, ACanvasInTheWorldIsPaintedOnlyWhereItsCameraDrawsItsLayer) {
    auto& camObj = device.CreateObject("Main Camera");
    camObj.transform().SetPosition(Vec3(0, 0, -10));
    Camera& cam = camObj.AddComponent<Camera>();
    auto& soldier = device.CreateObject("Soldier");
    Canvas& overhead = UiFactory::CreateWorldCanvas(soldier, "Overhead", Vec2(200, 100), 0.01f);
    overhead.gameObject().SetLayer(12);
    UiFactory::CreateImage(overhead.gameObject(), "Bar", UiLayout::Stretch(), glm::vec4(1));
    UiFactory::CreateImage(root(), "ScreenPanel", UiLayout::Stretch(), glm::vec4(1));
    root().SetLayer(12);  // a screen overlay has no camera: it is always painted
    GuiFrame frame;
    UiFrameStats stats;
    PaintUiFrame(device, frame, nullptr, &stats);
    EXPECT_EQ(stats.shapes, 2u);
    cam.cullingMask &= ~(1u << 12);
    PaintUiFrame(device, frame, nullptr, &stats);
    EXPECT_EQ(stats.shapes, 1u) << "only the screen panel";
    cam.cullingMask |= 1u << 12;
    PaintUiFrame(device, frame, nullptr, &stats);
    EXPECT_EQ(stats.shapes, 2u);
}

TEST_F(UiFixture, AFrameWithoutRetainedPaintStillLaysOutAndRunsTheOverlays) {
    device.CreateObject("Debug").AddComponent<Overlay>();
    Text& score = UiFactory::CreateText(root(), "Score", UiLayout::At(Vec2(0.5f), Vec2(200, 50)), "17");
    const Vec3 placed = score.transform().localPosition();
    score.rectTransform()->SetAnchors(Vec2(1, 1), Vec2(1, 1));  // moved since its layout
    GuiFrame frame;
    UiFrameStats stats;
    PaintUiFrame(device, frame, nullptr, &stats, RetainedUi::LayoutOnly);
    EXPECT_EQ(stats.shapes, 0u) << "nothing of the canvases is painted";
    EXPECT_EQ(GuiRegistry::Of(device).lastFrame.size(), 2u) << "the overlay still drew its box and label";
    const Vec3 laidOut = score.transform().localPosition();
    EXPECT_NE(laidOut, placed) << "the layout still followed the new anchors";
    PaintUiFrame(device, frame, nullptr, &stats);
    EXPECT_EQ(stats.shapes, 1u);
    EXPECT_EQ(score.transform().localPosition(), laidOut) << "both kinds of frame lay out alike";
}

TEST_F(UiFixture, ProceduralSpritesAreNamedAndDrawn) {
    EXPECT_EQ(SpriteLibrary::Of(device).Find("RankBadge0"), nullptr) << "the engine draws no picture of a game";
    const SpritePtr dot = ProceduralSprites::Paint("Dot", 8, [](float u, float v) {
        return glm::vec4(1, 1, 1, ProceduralSprites::Smooth(0.5f, std::sqrt(u * u + v * v)));
    });
    EXPECT_EQ(dot->texture->GetPixel(4, 4).w, 1.0f) << "shaded at the pixel centres: the middle is inside";
    EXPECT_EQ(dot->texture->GetPixel(0, 0).w, 0.0f) << "the corner is outside";
    auto base = SpriteLibrary::Of(device).Find("JoystickBase");
    ASSERT_NE(base, nullptr);
    EXPECT_GT(base->texture->GetPixel(64, 6).w, 0.5f);  // the ring
    EXPECT_EQ(SpriteLibrary::Of(device).Find("NoSuchSprite"), nullptr);
}

TEST_F(UiFixture, LinkOpenerLogsHeadlessAndRefusesOtherSchemes) {
    auto log = device.log.Capture();
    EXPECT_TRUE(OpenURL(device, "https://example.org/game"));
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Open URL: https://example.org/game"));
    EXPECT_FALSE(OpenURL(device, "file:///etc/passwd"));
    EXPECT_FALSE(OpenURL(device, "https://x\n.org"));
    std::vector<std::string> opened;
    SetLinkHandler(device, [&](const std::string& url) { opened.push_back(url); return true; });
    EXPECT_TRUE(OpenURL(device, "http://a.example"));
    EXPECT_EQ(opened, (std::vector<std::string>{"http://a.example"}));
}
