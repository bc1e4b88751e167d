// Every match scene places the two sticks where thumbs rest, in landscape and portrait.
#include <gtest/gtest.h>

#include <fstream>

#include "HudFixture.h"
#include "engine/ui/RectTransform.h"

using namespace Ruckmoor;
using namespace Ruckmoor::Testing;
using Engine::Vec2;
using Engine::Vec3;

namespace {
/// The screen rectangle of a stick: (min, max) in pixels from the bottom-left.
std::pair<Vec2, Vec2> ScreenRect(const UIJoystick& stick) {
    Vec3 corners[4];
    stick.gameObject().GetComponent<Engine::RectTransform>()->GetWorldCorners(corners);
    // Corners 0 and 2 lie diagonally opposite, lower left and upper right, so the pair serves as
    // min and max for a stick that is not rotated.
    return {Vec2(corners[0]), Vec2(corners[2])};
}

// Reads the build list while the suite is instantiated, so a match scene added to build.json is
// tested with no change here. Each scene it returns must hold a HUD with both sticks and the
// desktop input, or the assertion in Build fails.
std::vector<std::string> MatchScenes() {
    std::ifstream in(std::string(RUCKMOOR_ASSETS) + "/scenes/build.json");
    const auto build = nlohmann::json::parse(in);
    std::vector<std::string> out;
    for (const auto& path : build.at("scenes")) {
        // Cuts by length, without comparing the prefix: "scenes/Game.json" becomes "Game.json",
        // and HudOf puts the folder back in front.
        const std::string file = path.get<std::string>().substr(std::string("scenes/").size());
        if (file != "Menu.json") out.push_back(file);
    }
    return out;
}
}  // namespace

struct HudLayout : HudFixture, ::testing::WithParamInterface<std::tuple<std::string, Vec2>> {};

TEST_P(HudLayout, TheSticksSitInTheLowerCornersOnScreenAndApart) {
    const auto& [scene, screen] = GetParam();
    Build(scene, static_cast<int>(screen.x), static_cast<int>(screen.y));
    // The streamed message is evaluated only when the expectation fails, so front() is not reached
    // with an empty list.
    EXPECT_TRUE(log->Texts(Engine::LogLevel::Error).empty()) << log->Texts(Engine::LogLevel::Error).front();
    EXPECT_EQ(desktop->moveStick.Get(), move);
    EXPECT_EQ(desktop->aimStick.Get(), aim);
    const auto [moveMin, moveMax] = ScreenRect(*move);
    const auto [aimMin, aimMax] = ScreenRect(*aim);
    // On 1280 x 720 each stick must be at least 192 px wide and end at or below y = 360; on 720 x
    // 1280 the limits are 108 and 640.
    for (auto [lo, hi] : {std::pair{moveMin, moveMax}, std::pair{aimMin, aimMax}}) {
        EXPECT_GE(lo.x, 0);
        EXPECT_GE(lo.y, 0);
        EXPECT_LE(hi.x, screen.x);
        EXPECT_LE(hi.y, screen.y * 0.5f) << "in the lower half, under the thumbs";
        EXPECT_GE(hi.x - lo.x, screen.x * 0.15f) << "big enough to find without looking";
    }
    EXPECT_LE(moveMax.x, screen.x * 0.5f) << "move on the left";
    EXPECT_GE(aimMin.x, screen.x * 0.5f) << "aim on the right";
    EXPECT_GT(move->radius, 2);
    EXPECT_GT(aim->radius, 2);
    ASSERT_TRUE(move->thumb && aim->thumb);
    EXPECT_EQ(move->thumb->transform().localPosition(), Vec3(0)) << "the thumb rests at the centre";
}

INSTANTIATE_TEST_SUITE_P(MatchScenes, HudLayout,
                         ::testing::Combine(::testing::ValuesIn(MatchScenes()),
                                            ::testing::Values(Vec2(1280, 720), Vec2(720, 1280), Vec2(1920, 1080))),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param);
                             // Test names may not hold a dot, so the extension goes: "Game.json"
                             // at 1280 x 720 gives "Game_1280x720".
                             name = name.substr(0, name.find('.'));
                             const Vec2 s = std::get<1>(info.param);
                             return name + "_" + std::to_string(static_cast<int>(s.x)) + "x" +
                                    std::to_string(static_cast<int>(s.y));
                         });
