#include <gtest/gtest.h>

#include "engine/core/Device.h"
#include "engine/physics/BoxCollider.h"
#include "game/core/GameManager.h"

using namespace Ruckmoor;

namespace {

// A match manager without a session: the replicated lists are written directly.
struct MatchFixture : ::testing::Test {
    Engine::Device device{Engine::DeviceConfig{.seed = 11, .stderrLevel = std::nullopt}};
    Engine::Device::Scope scope{device};
    GameManager& gm = device.CreateObject("GameManager").AddComponent<GameManager>();

    Engine::SceneObject& AddTeam(const std::string& name, Engine::Vec3 at) {
        auto& spawn = device.CreateObject(name + "Spawn");
        spawn.transform().SetPosition(at);
        gm.teams.push_back({name, nullptr, &spawn});
        return spawn;
    }
    void Sizes(std::vector<int> sizes) {
        gm.size.Clear();
        for (int s : sizes) gm.size.Add(s);
    }
};

TEST_F(MatchFixture, TheLeastFilledTeamWinsAndTiesGoToTheLowestIndex) {
    struct Case {
        const char* name;
        std::vector<int> sizes;
        int want;
    };
    const Case cases[] = {{"sizes 2,1 go to team 1", {2, 1}, 1},
                          {"a tie goes to team 0", {1, 1}, 0},
                          {"three empty teams", {0, 0, 0}, 0},
                          {"a larger team never wins", {3, 5, 4}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gm.teams.assign(c.sizes.size(), Team{});
        Sizes(c.sizes);
        EXPECT_EQ(gm.GetTeamFill(), c.want);
    }
}

TEST_F(MatchFixture, SpawnPointsComeFromTheSpawnBox) {
    auto& plain = AddTeam("Plain", {3, 1, 4});
    (void)plain;
    auto& boxed = AddTeam("Boxed", {10, 0, -10});
    auto& box = boxed.AddComponent<Engine::BoxCollider>();
    box.center = {0, 1, 0};
    box.size = {4, 2, 6};
    auto& raised = AddTeam("Raised", {-10, 0, 0});
    auto& high = raised.AddComponent<Engine::BoxCollider>();
    high.center = {0, 5, 0};  // the spawn's height lies below the box
    high.size = {2, 2, 2};

    EXPECT_EQ(gm.GetSpawnPosition(0), Engine::Vec3(3, 1, 4));
    Engine::Vec3 first = gm.GetSpawnPosition(1);
    bool differs = false;
    for (int i = 0; i < 50; ++i) {
        const Engine::Vec3 p = gm.GetSpawnPosition(1);
        EXPECT_TRUE(box.bounds().Contains(p));
        EXPECT_EQ(p.y, 0.0f);  // the spawn's own height
        differs |= p != first;
    }
    EXPECT_TRUE(differs);
    const Engine::Vec3 fallback = gm.GetSpawnPosition(2);  // ten misses: the last point is used
    EXPECT_FALSE(high.bounds().Contains(fallback));
    EXPECT_EQ(fallback.y, 0.0f);
    EXPECT_GE(fallback.x, -11.0f);
    EXPECT_LE(fallback.x, -9.0f);
    EXPECT_THROW(gm.GetSpawnPosition(3), std::out_of_range);
}

TEST_F(MatchFixture, ScoringFollowsTheGameModeAndEndsTheMatchAtTheLimit) {
    gm.teams.assign(2, Team{});
    for (int i = 0; i < 2; ++i) gm.score.Add(0);
    gm.gameMode = GameMode::TDM;
    gm.AddScore(ScoreType::Capture, 0);
    gm.AddScore(ScoreType::Kill, 1);
    EXPECT_EQ(gm.score.items(), (std::vector<int>{0, 1}));
    gm.gameMode = GameMode::CTF;
    gm.AddScore(ScoreType::Capture, 0);
    gm.AddScore(ScoreType::Kill, 0);
    EXPECT_EQ(gm.score.items(), (std::vector<int>{11, 1}));
    gm.score.Set(1, 49);
    EXPECT_FALSE(gm.IsGameOver());
    gm.AddScore(ScoreType::Kill, 1);
    EXPECT_TRUE(gm.IsGameOver());
    EXPECT_THROW(gm.AddScore(ScoreType::Kill, 2), std::out_of_range);
}

TEST_F(MatchFixture, BufferedCollectiblesAreRewrittenInPlace) {
    EXPECT_EQ(gm.AddBufferedCollectible(7, {1, 0, 1}, 0), 0);
    EXPECT_EQ(gm.AddBufferedCollectible(9, {2, 0, 2}, 3), 1);
    EXPECT_EQ(gm.AddBufferedCollectible(7, {5, 0, 5}, 9), 0);
    ASSERT_EQ(gm.collects.Count(), 2);
    EXPECT_EQ(gm.collects[0], (CollectibleState{7, 9, {5, 0, 5}}));
}

TEST_F(MatchFixture, AnEndWithoutAPlayerOfItsOwnRunsItsCourse) {
    AddTeam("Red", {0, 0, 0});
    AddTeam("Blue", {10, 0, 0});
    std::vector<int> winners;
    int menus = 0;
    gm.display.gameOverText.Subscribe([&](int team) { winners.push_back(team); });
    gm.display.gameOverMenu.Subscribe([&] { ++menus; });
    gm.DisplayGameOver(1);
    gm.DisplayGameOver(0);  // a second end changes nothing
    for (int f = 0; f < 4 * 30 + 2; ++f) device.RunFrame(1.0f / 30);
    EXPECT_EQ(gm.winner(), 1);
    EXPECT_EQ(winners, std::vector<int>{1});
    EXPECT_EQ(menus, 1);
    EXPECT_TRUE(gm.GameOverMenuShown());
    EXPECT_TRUE(gm.NetworkClosedAfterGameOver()) << "a device without a session or a player still ends";
}

}  // namespace
