// The pure placement rules of the HUD's overlay: floating names kept readable, markers at the
// screen's edge for what is out of view, and the flag lines told from the flags' states.
#include <gtest/gtest.h>

#include "game/ui/FlagNews.h"
#include "game/ui/LabelLayout.h"
#include "game/ui/ScreenEdge.h"

using namespace Ruckmoor;
using Engine::Vec2;
using Engine::Vec3;

namespace {

const Vec2 kScreen(1280, 720);
const Vec2 kLabel(100, 30);

bool Overlap(const Engine::Rect& a, const Engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(PlaceLabels, HiddenBehindTheCameraOrAWallShownOtherwise) {
    const auto placed = PlaceLabels({{{300, 300}, kLabel, 10, true},
                                     {{500, 300}, kLabel, -4, true},
                                     {{700, 300}, kLabel, 10, false}},
                                    kScreen);
    EXPECT_TRUE(placed[0].shown);
    EXPECT_FLOAT_EQ(placed[0].alpha, 1);
    EXPECT_FLOAT_EQ(placed[0].rect.x, 250) << "centred over its soldier";
    EXPECT_FLOAT_EQ(placed[0].rect.y, 270) << "standing on the anchor";
    EXPECT_FALSE(placed[1].shown) << "behind the camera";
    EXPECT_FALSE(placed[2].shown) << "a wall hides the soldier";
}

TEST(PlaceLabels, BunchedSoldiersKeepTheNearestInPlaceAndNeverOverlap) {
    // five soldiers standing in one spot, listed farthest first
    std::vector<LabelCandidate> crowd;
    for (int i = 0; i < 5; ++i) crowd.push_back({{640, 400}, kLabel, 20.0f - static_cast<float>(i), true});
    const auto placed = PlaceLabels(crowd, kScreen);
    EXPECT_TRUE(placed[4].shown) << "the nearest";
    EXPECT_FLOAT_EQ(placed[4].rect.y, 370) << "keeps its place";
    EXPECT_TRUE(placed[3].shown) << "the next one steps up above it";
    EXPECT_LT(placed[3].rect.y, placed[4].rect.y);
    int shown = 0;
    for (size_t i = 0; i < placed.size(); ++i) {
        if (!placed[i].shown) continue;
        ++shown;
        for (size_t j = i + 1; j < placed.size(); ++j)
            if (placed[j].shown) EXPECT_FALSE(Overlap(placed[i].rect, placed[j].rect)) << i << " and " << j;
    }
    EXPECT_EQ(shown, 2) << "the rest of the crowd is dropped";
}

TEST(PlaceLabels, LabelsStayOnTheScreenAndFarOnesFade) {
    LabelLayoutRules rules;
    struct Case {
        const char* name;
        Vec2 anchor;
        float depth;
    };
    for (const Case& c : {Case{"off the right edge", {1275, 300}, 5}, Case{"off the left edge", {-40, 300}, 5},
                          Case{"above the top", {640, 10}, 5}, Case{"below the bottom", {640, 900}, 5}}) {
        SCOPED_TRACE(c.name);
        const auto placed = PlaceLabels({{c.anchor, kLabel, c.depth, true}}, kScreen, rules);
        ASSERT_TRUE(placed[0].shown);
        const Engine::Rect r = placed[0].rect;
        EXPECT_GE(r.x, rules.margin);
        EXPECT_GE(r.y, rules.margin);
        EXPECT_LE(r.x + r.width, kScreen.x - rules.margin);
        EXPECT_LE(r.y + r.height, kScreen.y - rules.margin);
    }
    const auto far = PlaceLabels({{{640, 300}, kLabel, rules.fadeFrom + 1, true}}, kScreen, rules);
    EXPECT_FLOAT_EQ(far[0].alpha, rules.fadedAlpha);
}

TEST(PlaceLabels, NoMoreThanTheMostAtOnceNearestFirst) {
    LabelLayoutRules rules;
    rules.most = 3;
    std::vector<LabelCandidate> spread;
    for (int i = 0; i < 6; ++i) spread.push_back({{100.0f + 200.0f * static_cast<float>(i), 300}, kLabel, 30.0f - i, true});
    const auto placed = PlaceLabels(spread, kScreen, rules);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(placed[static_cast<size_t>(i)].shown, i >= 3) << i;
}

TEST(EdgeMarkerFor, OutOfViewThingsGetAMarkerOnTheEdgePointingAtThem) {
    const float inset = 30;
    EXPECT_FALSE(EdgeMarkerFor(Vec3(640, 360, 10), kScreen, inset)) << "in view: no marker";
    struct Case {
        const char* name;
        Vec3 projected;
        Vec2 position, direction;
    };
    for (const Case& c : {Case{"far right", {3000, 360, 10}, {1250, 360}, {1, 0}},
                          Case{"above", {640, -500, 10}, {640, 30}, {0, -1}},
                          // behind the camera a point projects mirrored: a thing behind on the left
                          // lands right of the middle and must point left
                          Case{"behind, to the left", {900, 360, -5}, {30, 360}, {-1, 0}},
                          Case{"straight behind", {640, 360, -5}, {640, 690}, {0, 1}}}) {
        SCOPED_TRACE(c.name);
        const auto m = EdgeMarkerFor(c.projected, kScreen, inset);
        ASSERT_TRUE(m);
        EXPECT_NEAR(m->position.x, c.position.x, 1e-3f);
        EXPECT_NEAR(m->position.y, c.position.y, 1e-3f);
        EXPECT_NEAR(m->direction.x, c.direction.x, 1e-3f);
        EXPECT_NEAR(m->direction.y, c.direction.y, 1e-3f);
    }
}

TEST(FlagNews, EachChangeOfAFlagIsToldOnce) {
    using S = CarryState;
    FlagNews news;
    EXPECT_TRUE(news.Update({{0, S::Home}, {1, S::Home}}).empty()) << "the first look tells nothing";
    struct Step {
        std::map<int, CarryState> states;
        std::vector<std::pair<int, FlagEvent>> told;
    };
    const Step steps[] = {
        {{{0, S::Home}, {1, S::Carried}}, {{1, FlagEvent::Taken}}},
        {{{0, S::Home}, {1, S::Carried}}, {}},
        {{{0, S::Home}, {1, S::Dropped}}, {{1, FlagEvent::Dropped}}},
        {{{0, S::Carried}, {1, S::Carried}}, {{0, FlagEvent::Taken}, {1, FlagEvent::Taken}}},
        {{{0, S::Carried}, {1, S::Home}}, {{1, FlagEvent::Captured}}},
        {{{0, S::Dropped}, {1, S::Home}}, {{0, FlagEvent::Dropped}}},
        {{{0, S::Home}, {1, S::Home}}, {{0, FlagEvent::Returned}}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        std::vector<std::pair<int, FlagEvent>> told;
        for (const auto& item : news.Update(steps[i].states)) told.emplace_back(item.teamIndex, item.event);
        EXPECT_EQ(told, steps[i].told);
    }
    EXPECT_EQ(FlagEventWord(FlagEvent::Captured), "CAPTURED");
}

}  // namespace
