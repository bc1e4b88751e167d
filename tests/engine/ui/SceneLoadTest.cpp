#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/core/SceneFile.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"

using namespace Engine;
using namespace Engine::Testing;

TEST_F(UiFixture, SceneFilesPlaceWidgetsAndReportBadFields) {
    RegisterUiComponents();
    auto log = device.log.Capture();
    const auto doc = nlohmann::json::parse(R"({ "objects": [
      { "name": "Overhead", "position": [3, 2.5, -1], "scale": [0.01, 0.01, 0.01],
        "components": [ { "type": "RectTransform", "size": [200, 60] }, { "type": "Canvas", "worldSpace": true } ],
        "children": [ { "name": "Label", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0] },
          { "type": "Text", "text": "<color=#FF0000>Bob</color>", "alignment": "MiddleCenter" } ] } ] },
      { "name": "Hud", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Badge", "components": [ { "type": "RectTransform" }, { "type": "Image", "sprite": "RankBadge9" } ] },
        { "name": "Mode", "components": [ { "type": "RectTransform" }, { "type": "Dropdown", "options": ["Online", 3] } ] },
        { "name": "Word", "components": [ { "type": "RectTransform" }, { "type": "Text", "alignment": "Sideways" } ] } ] } ] })");
    BuildSceneObjects(device, doc, "Test");
    SceneObject* overhead = device.FindObject("Overhead");
    ASSERT_NE(overhead, nullptr);
    EXPECT_EQ(overhead->transform().position(), Vec3(3, 2.5f, -1)) << "a root canvas keeps the place the file gives it";
    auto* label = overhead->GetComponentInChildren<Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->visibleText(), "Bob");
    EXPECT_EQ(label->rectTransform()->size(), Vec2(200, 60));
    EXPECT_TRUE(log->ContainsPrefix(LogLevel::Error, "Scene file: component Image: unknown sprite \"RankBadge9\""));
    EXPECT_TRUE(log->ContainsPrefix(LogLevel::Error, "Scene file: component Dropdown: field \"options\" must be an array of texts"));
    EXPECT_TRUE(log->ContainsPrefix(LogLevel::Error, "Scene file: component Text: unknown alignment \"Sideways\""));
}

TEST_F(UiFixture, ElementsTakeTheirPortraitLayoutWhileTheCanvasIsTallAndButtonsOpenWindows) {
    RegisterUiComponents();
    const auto doc = nlohmann::json::parse(R"({ "objects": [
      { "name": "Menu", "components": [ { "type": "Canvas", "referenceResolution": [1280, 720] } ], "children": [
        { "name": "Card", "components": [
          { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "size": [300, 100],
            "position": [20, -20],
            "portrait": { "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "position": [0, -150] } },
          { "type": "Button" }, { "type": "ActivateOnClick", "target": "Menu/Settings" } ] },
        { "name": "Settings", "active": false, "components": [ { "type": "RectTransform" }, { "type": "Image" } ] } ] } ] })");
    BuildSceneObjects(device, doc, "Test");
    auto* card = device.FindObject("Card")->GetComponent<RectTransform>();
    auto* canvas = device.FindObject("Menu")->GetComponent<Canvas>();
    struct Case {
        const char* name;
        int width, height;
        Vec2 topLeftOnCanvas;  ///< the card's top-left corner in canvas units
    };
    const Case cases[] = {
        {"landscape: top-left corner", 1280, 720, {20, 700}},
        {"portrait: centred below the title", 720, 1280, {210, 1130}},
        {"landscape again after turning back", 1280, 720, {20, 700}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen::Of(device) = Screen{c.width, c.height};
        canvas->UpdateLayout();
        Vec3 corners[4];
        card->GetWorldCorners(corners);
        const float scale = canvas->scaleFactor();
        EXPECT_NEAR(corners[1].x / scale, c.topLeftOnCanvas.x, 0.01f);
        EXPECT_NEAR(corners[1].y / scale, c.topLeftOnCanvas.y, 0.01f);
        EXPECT_EQ(card->sizeDelta(), Vec2(300, 100));
    }
    Frame();
    EXPECT_FALSE(device.FindObject("Settings"));
    Click({100, 650});  // the card, top-left on the 1280x720 screen
    EXPECT_TRUE(device.FindObject("Settings")) << "the click opened the settings window";
}
