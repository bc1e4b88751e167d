/*
 * Checks that UI layout runs when something it depends on has changed and is skipped otherwise.
 * Each case builds the same small tree, lets one frame place it, applies a single change and runs
 * another frame. The badge's position shows whether the result is right, while two counters on the
 * canvas show whether a pass ran and whether the plan of the tree was made again. A further frame
 * without changes must leave both the position and the pass count alone.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiFixture.h"
#include "engine/ui/Image.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

// A 400x200 panel in the middle of the 1280x720 canvas with a badge pinned to its top-right corner.
struct LayoutPass : UiFixture {
    RectTransform* panel = nullptr;
    RectTransform* badge = nullptr;
    RectTransform* other = nullptr;  ///< a 100x100 box at (50, 50), pivot bottom-left

    void Build() {
        panel = &UiFactory::CreateElement(root(), "panel", UiLayout::At(Vec2(0.5f), Vec2(400, 200)));
        badge = &UiFactory::CreateElement(panel->gameObject(), "badge", UiLayout::At(Vec2(1), Vec2(20)));
        other = &UiFactory::CreateElement(root(), "other", UiLayout::At(Vec2(0), Vec2(100), Vec2(50)));
    }
    Vec2 BadgeAt() const { return Vec2(badge->transform().position()); }
    // These counters keep rising across all cases because the canvas is shared, so the test
    // compares them with earlier readings and not with fixed numbers.
    uint64_t passes() const { return canvas->layoutPlan().passesRun(); }
    uint64_t plans() const { return canvas->layoutPlan().plansMade(); }
};

TEST_F(LayoutPass, EachChangeLaysOutAgainAndAnUnchangedTreeIsLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(LayoutPass&)> change;
        Vec2 badgeAt;
        bool laysOut;
        bool plans;  ///< the tree's structure changed
    };
    // The panel spans 440 to 840 by 260 to 460, so the badge starts at (840, 460). Resized to 600
    // x 300 about its middle, the corner goes to 640 + 300, 360 + 150. With its pivot at the
    // bottom left, the panel grows from (640, 360) to (1040, 560). On the larger screen the middle
    // is (960, 540), which gives (1160, 640). A position set by code stays, since it triggers no
    // pass.
    const Case cases[] = {
        {"anchors moved", [](LayoutPass& t) { t.badge->SetAnchors(Vec2(0), Vec2(0)); }, {440, 260}, true, false},
        {"parent resized", [](LayoutPass& t) { t.panel->SetSizeDelta(Vec2(600, 300)); }, {940, 510}, true, false},
        {"parent pivot moved", [](LayoutPass& t) { t.panel->SetPivot(Vec2(0)); }, {1040, 560}, true, false},
        {"moved to another parent", [](LayoutPass& t) { t.badge->transform().SetParent(&t.other->transform(), false); },
         {150, 150}, true, true},
        {"screen grown", [](LayoutPass& t) { Screen::Of(t.device) = Screen{1920, 1080}; }, {1160, 640}, true, false},
        {"parent resized while hidden",
         [](LayoutPass& t) {
             // A full frame runs while the badge is hidden and another after the resize, so the
             // badge misses that change and has to catch up once it is shown. Hiding and showing
             // does not count as a change of structure.
             t.badge->gameObject().SetActive(false);
             t.Frame();
             t.panel->SetSizeDelta(Vec2(600, 300));
             t.Frame();
             t.badge->gameObject().SetActive(true);
         },
         {940, 510}, true, false},
        {"element added beside", [](LayoutPass& t) { UiFactory::CreateElement(t.panel->gameObject(), "new", UiLayout::Stretch()); },
         {840, 460}, true, true},
        {"moved by code", [](LayoutPass& t) { t.badge->transform().SetPosition(Vec3(10, 20, 0)); }, {10, 20}, false, false},
        {"nothing", [](LayoutPass&) {}, {840, 460}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One case enlarges the screen, so the size is set back before each build.
        Screen::Of(device) = Screen{1280, 720};
        Build();
        Frame();
        // A wrong starting place would make the rest of the case meaningless, so the test stops
        // here.
        ASSERT_EQ(BadgeAt(), Vec2(840, 460));
        const uint64_t passesBefore = passes(), plansBefore = plans();
        c.change(*this);
        Frame();
        EXPECT_EQ(BadgeAt(), c.badgeAt);
        EXPECT_EQ(passes() > passesBefore, c.laysOut);
        EXPECT_EQ(plans() > plansBefore, c.plans);
        const uint64_t passesAfter = passes();
        Frame();
        EXPECT_EQ(passes(), passesAfter) << "a frame without changes lays nothing out";
        EXPECT_EQ(BadgeAt(), c.badgeAt);
        // The badge is not destroyed by name because it goes with its parent, which is the panel
        // or, after the move, the other box. The frame that follows lets the canvas settle before
        // the next case builds.
        device.Destroy(panel->gameObject());
        device.Destroy(other->gameObject());
        Frame();
    }
}

}  // namespace
