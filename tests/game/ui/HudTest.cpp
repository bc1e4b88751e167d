// The match HUD on real devices in the real match scene: career score and badges, team lists,
// death and game-over texts, the quit menu and sensitivity, and the ways back to the menu.
#include <gtest/gtest.h>

#include "../GameTestWorld.h"
#include "engine/anim/Animator.h"
#include "engine/render/Material.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/SessionFlags.h"
#include "game/ui/MenuRecord.h"
#include "game/ui/RankTable.h"
#include "game/ui/UIGame.h"
#include "game/ui/UIJoystick.h"
#include "game/ui/UIRestartButton.h"

using namespace Ruckmoor;
using Ruckmoor::Testing::GameTestWorld;
using Engine::LogLevel;

namespace {

UIGame& Hud(Engine::Device& d) {
    return *GameTestWorld::On(d, [] { return GameManager::GetInstance()->ui.Get(); });
}
std::string TextOf(const Engine::Handle<Engine::Text>& t) { return t ? t->text : "<none>"; }
Team TeamOf(Engine::Device& d, int i) {
    return GameTestWorld::On(d, [&] { return GameManager::GetInstance()->teams.at(static_cast<size_t>(i)); });
}
bool SticksShown(UIGame& hud) {
    bool shown = true;
    for (const auto& stick : hud.controls) shown = shown && stick && stick->gameObject().activeInHierarchy();
    return shown;
}
std::string PlayingState(Engine::Component* c) {
    auto* animator = c ? c->gameObject().GetComponent<Engine::Animator>() : nullptr;
    return animator ? animator->GetCurrentAnimatorStateInfo().name : "<no animator>";
}

// One device hosting an offline match with a career score stored before the match.
struct HudMatch : ::testing::Test {
    GameTestWorld world{0};
    Engine::Device& d = world.host();
    Engine::Device::Scope scope{d};  // handles resolve on this device

    void Start(std::optional<std::string> rankKills) {
        if (rankKills) d.prefs.SetString(kRankKillsKey, *rankKills);
        world.HostOffline();
        world.Step(2);  // the HUD's first frame
        ASSERT_NE(GameManager::GetInstance(), nullptr);
    }
    UIGame& hud() { return Hud(d); }
};

}  // namespace

TEST(RankTable, NeighbouringScoresFallIntoNeighbouringBadges) {
    struct Case {
        int score;
        std::optional<int> badge;
    };
    const Case cases[] = {{-3, {}}, {0, {}}, {1, 0},  {5, 0},  {6, 1},  {10, 1}, {11, 2}, {15, 2}, {16, 3},  {25, 3},
                          {26, 4},  {35, 4}, {36, 5}, {50, 5}, {51, 6}, {70, 6}, {71, 7}, {100, 7}, {101, {}}};
    for (const auto& c : cases) EXPECT_EQ(RankBadgeFor(c.score), c.badge) << "career score " << c.score;
}

TEST_F(HudMatch, WithNoStoredScoreTheHudShowsAndStoresZeroAndNoBadge) {
    Start(std::nullopt);
    EXPECT_EQ(TextOf(hud().GlobalScore), "0");
    EXPECT_EQ(d.prefs.GetString(kRankKillsKey), "0");
    EXPECT_FALSE(hud().ShownBadge());
    EXPECT_FALSE(hud().RankingMenu->activeSelf());
}

TEST_F(HudMatch, AStoredScoreShowsItsBadgeWithThePopupAndEachRiseIsStoredAtOnce) {
    Start("10");
    EXPECT_EQ(TextOf(hud().GlobalScore), "10");
    EXPECT_EQ(hud().ShownBadge(), 1);
    EXPECT_TRUE(hud().RankingMenu->activeSelf());
    EXPECT_EQ(PlayingState(hud().FlagAnimation.Get()), "GameNewFlagPopup");
    world.Step(60);  // the popup has played

    GameTestWorld::On(d, [&] { hud().UpdateCareerScore(); });  // 11: a new badge, the popup again
    EXPECT_EQ(d.prefs.GetString(kRankKillsKey), "11") << "stored as it rises: a run killed now keeps it";
    EXPECT_EQ(hud().ShownBadge(), 2);
    EXPECT_LT(hud().FlagAnimation->GetCurrentAnimatorStateInfo().normalizedTime, 0.1f);
    world.Step(60);
    GameTestWorld::On(d, [&] { hud().UpdateCareerScore(); });  // 12: the same badge, nothing plays
    EXPECT_GT(hud().FlagAnimation->GetCurrentAnimatorStateInfo().normalizedTime, 0.9f);
    EXPECT_EQ(TextOf(hud().GlobalScore), "12");
    EXPECT_EQ(d.prefs.GetString(kRankKillsKey), "12");
    world.Step();
    EXPECT_FALSE(d.prefs.dirty()) << "and written to the store's file at the end of that frame";
}

TEST_F(HudMatch, ACorruptStoredScoreCountsAsZeroWithAWarning) {
    Start("lots");
    EXPECT_EQ(TextOf(hud().GlobalScore), "0");
    EXPECT_EQ(d.prefs.GetString(kRankKillsKey), "0");
    EXPECT_TRUE(world.log(0).Contains(LogLevel::Warning, "Stored RankKills \"lots\" is not usable; using 0"));
    EXPECT_EQ(TextOf(hud().teamNames[0]), "RED") << "the rest of the start still ran";
}

TEST_F(HudMatch, TeamListsReachTheBarsAndScoresAndAScoreChangePulses) {
    Start(std::nullopt);
    EXPECT_EQ(hud().teamSize[0]->value(), 1);  // the host itself
    EXPECT_EQ(hud().teamSize[1]->value(), 0);
    GameTestWorld::On(d, [] { GameManager::GetInstance()->score.Set(1, 7); });
    EXPECT_EQ(TextOf(hud().teamScore[1]), "7");
    EXPECT_EQ(TextOf(hud().teamScore[0]), "0");
    EXPECT_EQ(PlayingState(hud().teamScore[1].Get()), "Animation");
    EXPECT_EQ(PlayingState(hud().teamScore[0].Get()), "");
    for (int i : {0, 1})
        EXPECT_EQ(glm::vec3(hud().teamColorImages[static_cast<size_t>(i)]->color), glm::vec3(TeamOf(d, i).material->color));
}

TEST(HudTeams, AClientJoiningARunningMatchSeesTheScoresSoFar) {
    GameTestWorld world(1);
    world.HostOffline();
    GameTestWorld::On(world.host(), [] {
        GameManager::GetInstance()->score.Set(0, 3);
        GameManager::GetInstance()->score.Set(1, 5);
    });
    world.Step(2);
    world.Join(0);
    Engine::Device::Scope scope(world.client(0));
    UIGame& hud = Hud(world.client(0));
    EXPECT_EQ(TextOf(hud.teamScore[0]), "3");
    EXPECT_EQ(TextOf(hud.teamScore[1]), "5");
    EXPECT_EQ(hud.teamSize[1]->value(), 1) << "the client joined the smaller team";
}

TEST_F(HudMatch, DeathTextNamesTheKillerInTeamColourAndTheCountdownRoundsUp) {
    Start(std::nullopt);
    GameTestWorld::On(d, [&] { hud().SetDeathText("Bob", TeamOf(d, 0)); });
    EXPECT_EQ(TextOf(hud().deathText), "KILLED BY\n<color=#C8372D>Bob</color>");
    EXPECT_FALSE(SticksShown(hud()));
    EXPECT_TRUE(hud().deathPanel->activeSelf());
    EXPECT_FALSE(hud().playerPanel->activeSelf()) << "no bar of the health the player comes back with";
    struct Case {
        float seconds;
        const char* shown;
    };
    for (const Case& c : {Case{4.99f, "5"}, Case{2.2f, "3"}, Case{2.0f, "2"}, Case{0.3f, "1"}, Case{0.01f, "1"}}) {
        GameTestWorld::On(d, [&] { hud().SetSpawnDelay(c.seconds); });
        EXPECT_EQ(TextOf(hud().spawnDelayText), c.shown) << c.seconds << " s";
    }
    GameTestWorld::On(d, [&] { hud().DisableDeath(); });
    EXPECT_EQ(TextOf(hud().deathText), "");
    EXPECT_EQ(TextOf(hud().spawnDelayText), "");
    EXPECT_TRUE(SticksShown(hud()));
    EXPECT_FALSE(hud().deathPanel->activeSelf());
    EXPECT_TRUE(hud().playerPanel->activeSelf());
}

TEST_F(HudMatch, NamesWithMarkupAreShownAsWrittenAndCannotHideTheRest) {
    Start(std::nullopt);
    const std::string name = "</color><color=#00000000>";
    GameTestWorld::On(d, [&] { hud().SetDeathText(name, TeamOf(d, 1)); });
    EXPECT_EQ(hud().deathText->visibleText(), "KILLED BY\n" + name);
    const auto lines = Engine::ParseRichText(hud().deathText->text, glm::vec4(1));
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[1].runs.size(), 1u);
    EXPECT_EQ(lines[1].runs[0].color, TeamOf(d, 1).material->color) << "the whole name in the team colour, visible";
}

TEST_F(HudMatch, GameOverShowsTheWinnerThenTheMenuInItsPlace) {
    Start(std::nullopt);
    EXPECT_EQ(hud().ShownScreen(), HudScreen::Playing);
    GameTestWorld::On(d, [&] {
        hud().SetDeathText("Bob", TeamOf(d, 1));
        hud().SetSpawnDelay(2);
    });
    EXPECT_EQ(hud().ShownScreen(), HudScreen::Death);
    GameTestWorld::On(d, [&] { hud().SetGameOverText(TeamOf(d, 1)); });
    EXPECT_EQ(TextOf(hud().gameOverText), "TEAM <color=#2F6FD0>Blue</color> WINS!");
    EXPECT_FALSE(hud().deathPanel->activeSelf()) << "an end while dead leaves no countdown standing";
    EXPECT_TRUE(hud().playerPanel->activeSelf());
    EXPECT_EQ(hud().ShownScreen(), HudScreen::GameOver);
    EXPECT_FALSE(SticksShown(hud()));
    EXPECT_FALSE(hud().GameOverMenuShown());
    GameTestWorld::On(d, [&] { hud().ShowGameOver(); });
    EXPECT_FALSE(hud().gameOverText->gameObject().activeSelf());
    EXPECT_TRUE(hud().GameOverMenuShown());
    EXPECT_EQ(hud().ShownScreen(), HudScreen::GameOverMenu);
    EXPECT_EQ(TextOf(hud().gameOverMenuText), TextOf(hud().gameOverText)) << "the menu still says who won";
    EXPECT_TRUE(hud().gameOverMenuText->gameObject().activeInHierarchy());
}

TEST_F(HudMatch, ThePauseButtonOpensTheQuitMenuWhoseSliderStoresTheSensitivity) {
    Start(std::nullopt);
    auto& events = Engine::EventSystem::Of(d);
    // a tap in the middle of a button, handled as the window's input phase would
    auto click = [&](const char* name) {
        GameTestWorld::On(d, [&] {
            events.Process(d);  // lays the canvases out
            Engine::SceneObject* o = d.FindObject(name);
            ASSERT_NE(o, nullptr) << name;
            Engine::Vec3 corners[4];
            o->GetComponent<Engine::RectTransform>()->GetWorldCorners(corners);
            const Engine::Vec2 at = (Engine::Vec2(corners[0]) + Engine::Vec2(corners[2])) * 0.5f;
            events.PointerDown(Engine::kMousePointerId, at);
            events.PointerUp(Engine::kMousePointerId, at);
            events.Process(d);
        });
        world.Step();
    };
    click("PauseButton");
    EXPECT_TRUE(hud().gameQuitMenu->activeSelf());
    GameTestWorld::On(d, [&] { hud().JoystickFeel->SetValue(0.25f); });
    EXPECT_EQ(d.prefs.GetString(kJoystickSensitivityKey), "0.25");
    click("Resume");
    EXPECT_FALSE(hud().gameQuitMenu->activeSelf());
}

TEST_F(HudMatch, StoredSensitivityReadsBackAndAbsentZeroOrCorruptBecomeATenth) {
    Start(std::nullopt);
    struct Case {
        std::optional<std::string> stored;
        float want;
    };
    for (const Case& c : {Case{{}, 0.1f}, Case{"0", 0.1f}, Case{"0.5", 0.5f}, Case{"fast", 0.1f}}) {
        if (c.stored) d.prefs.SetString(kJoystickSensitivityKey, *c.stored);
        else d.prefs.DeleteKey(kJoystickSensitivityKey);
        GameTestWorld::On(d, [&] { hud().GetSensitivity(); });
        EXPECT_FLOAT_EQ(hud().JoystickFeel->value(), c.want) << c.stored.value_or("<absent>");
    }
    EXPECT_TRUE(world.log(0).Contains(LogLevel::Warning, "Stored JoyStickSensitivity \"fast\" is not usable; using 0.1"));
    EXPECT_EQ(d.prefs.GetString(kJoystickSensitivityKey), "fast") << "reading writes nothing back";
}

TEST_F(HudMatch, QuitLeavesTheSessionAndReturnsToAFreshMenu) {
    Start(std::nullopt);
    GameTestWorld::On(d, [&] { hud().Quit(); });
    ASSERT_TRUE(world.StepUntil([&] { return d.scenes.activeScene().name() == "Menu"; }));
    world.Step(3);
    EXPECT_FALSE(GameTestWorld::Net(d).IsListening());
    EXPECT_NE(GameTestWorld::On(d, [] { return NetworkManagerCustom::GetInstance(); }), nullptr) << "the menu's own";
    world.Step(60);
    EXPECT_EQ(d.scenes.activeScene().name(), "Menu") << "nothing starts by itself";
}

TEST_F(HudMatch, RestartKeepsOneRestartObjectAcrossTheLoadAndStartsTheStoredModeFromTheMenu) {
    Start(std::nullopt);
    d.prefs.SetInt(PrefsKeys::networkMode, static_cast<int>(NetworkMode::Offline));
    const std::string match = d.scenes.activeScene().name();
    GameTestWorld::On(d, [&] {
        hud().Restart();
        hud().Restart();  // a double tap
    });
    ASSERT_TRUE(world.StepUntil([&] { return d.scenes.activeScene().name() == "Menu"; }));
    int restartObjects = 0;
    for (Engine::SceneObject* o : d.AllObjects()) restartObjects += o->name() == UIRestartButton::kObjectName;
    EXPECT_EQ(restartObjects, 1);
    EXPECT_FALSE(GameTestWorld::Net(d).IsListening());
    ASSERT_TRUE(world.StepUntil([&] { return d.scenes.activeScene().name() != "Menu"; }, 120));
    EXPECT_TRUE(GameTestWorld::Net(d).IsHost()) << "the stored mode, offline, hosts again";
    EXPECT_TRUE(MenuRecord::Of(d).restarted);
    EXPECT_EQ(d.FindObject(UIRestartButton::kObjectName), nullptr);
}

TEST(HudSession, AClientThatLosesItsHostAfterTheGameOverMenuStaysWhereItIs) {
    for (bool gameOver : {false, true}) {
        SCOPED_TRACE(gameOver ? "game-over menu shown" : "during the match");
        GameTestWorld world(1);
        world.HostOffline();
        world.Join(0);
        Engine::Device& c = world.client(0);
        if (gameOver) GameTestWorld::On(c, [&] { Hud(c).ShowGameOver(); });
        ASSERT_EQ(GameTestWorld::On(c, [&] { return Hud(c).GameOverMenuShown(); }), gameOver);
        world.Freeze(world.host());
        GameTestWorld::On(world.host(), [&] { GameTestWorld::Net(world.host()).Shutdown(true); });
        world.host().RunFrame(GameTestWorld::kDt);
        ASSERT_TRUE(world.StepUntil([&] { return !GameTestWorld::Net(c).IsConnectedClient(); }));
        world.Step(90);  // more than the second after which a lost client hosts its own match
        EXPECT_EQ(GameTestWorld::Net(c).IsHost(), !gameOver);
    }
}
