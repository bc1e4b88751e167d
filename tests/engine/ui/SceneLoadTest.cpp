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
