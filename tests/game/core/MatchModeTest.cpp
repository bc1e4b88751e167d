// What each game mode answers: the points of a kill and of a capture, whether flags capture,
// whether bots go for the flags, and its name both ways.
#include <gtest/gtest.h>

#include "game/core/MatchMode.h"

using namespace Ruckmoor;

TEST(MatchMode, EachModeAnswersItsRules) {
    struct Case {
        const char* name;
        GameMode mode;
        int kill, capture;
        bool flags, botsSeekFlags;
    };
    constexpr Case kCases[] = {
        {"TDM", GameMode::TDM, 1, 0, false, false},
        {"CTF", GameMode::CTF, 1, 10, true, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const MatchMode& mode = MatchMode::Of(c.mode);
        EXPECT_EQ(mode.name, c.name);
        EXPECT_EQ(mode.PointsFor(ScoreType::Kill), c.kill);
        EXPECT_EQ(mode.PointsFor(ScoreType::Capture), c.capture);
        EXPECT_EQ(mode.HasFlags(), c.flags);
        EXPECT_TRUE(MatchMode::Known(static_cast<int32_t>(c.mode)));
        EXPECT_EQ(mode.BotsSeekFlags(), c.botsSeekFlags);
        ASSERT_NE(MatchMode::Named(c.name), nullptr);
        EXPECT_EQ(MatchMode::Named(c.name)->id, c.mode);
        EXPECT_EQ(GameModeName(static_cast<int32_t>(c.mode)), c.name);
        EXPECT_EQ(ParseGameMode(c.name), c.mode);
    }
    EXPECT_EQ(MatchMode::Named("tdm"), nullptr) << "names are exact";
    EXPECT_EQ(ParseGameMode("CTF "), std::nullopt);
    EXPECT_FALSE(MatchMode::Known(7));
    EXPECT_EQ(GameModeName(7), "7") << "a number that names no mode reads as itself";
    EXPECT_EQ(MatchMode::Of(static_cast<GameMode>(7)).id, GameMode::TDM) << "and plays by the plain rules";
}
