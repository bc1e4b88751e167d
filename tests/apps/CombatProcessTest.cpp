// A duel between real processes: a host and a joined client in a small arena whose two spawn
// points face each other. The client holds its aim stick towards the host's soldier; the host's
// rules (--max-score, --respawn-time) end the match after a few kills, and both processes stop by
// themselves soon after the game over (--exit-on-game-over).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/FreeLoopbackPort.h"
#include "tests/apps/ChildProcess.h"
#include "tests/apps/ReportFile.h"

using Ruckmoor::Testing::ChildProcess;
using Ruckmoor::Testing::ReadFile;
namespace fs = std::filesystem;

namespace {

struct CombatRun : ::testing::Test {
    const std::string dir = ::testing::TempDir() + "ruckmoor-combat-" + std::to_string(getpid()) + "/";

    void SetUp() override {
        fs::create_directories(dir + "assets/scenes");
        // every socket of the run stays on loopback
        std::ofstream(dir + "config.json") << R"({"net.listenAddress": "127.0.0.1", "net.advertiseAddress": "127.0.0.1"})";
        const fs::path source(RUCKMOOR_ASSETS);
        for (const char* folder : {"prefabs", "text"})
            fs::copy(source / folder, dir + "assets/" + folder, fs::copy_options::recursive);
        fs::copy(source / "scenes/Menu.json", dir + "assets/scenes/Menu.json");
        std::ofstream(dir + "assets/scenes/build.json") << R"({"scenes": ["scenes/Menu.json", "scenes/Game.json"]})";
        std::ofstream(dir + "assets/scenes/Game.json") << DuelArena(source / "scenes/Game.json").dump(1);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The arena of "Game" without its cover, with each team's spawn a single point: red (the
    // host's team) 8 units north of the centre, blue 8 units south, so a blue soldier looking
    // north sees the red one straight ahead.
    static nlohmann::json DuelArena(const fs::path& game) {
        std::ifstream in(game);
        nlohmann::json scene = nlohmann::json::parse(in);
        for (auto& object : scene["objects"]) {
            if (object.value("name", "") == "Walls") {
                nlohmann::json walls = nlohmann::json::array();
                for (const auto& wall : object["children"])
                    if (!wall.value("name", "").starts_with("Cover")) walls.push_back(wall);
                object["children"] = walls;
            }
            if (object.value("name", "") != "Teams") continue;
            for (auto& spawn : object["children"]) {
                spawn["position"] = {0, 0, spawn["name"] == "RedSpawn" ? 8 : -8};
                spawn.erase("components");  // no spawn box: every spawn is exactly at the point
            }
        }
        return scene;
    }

    std::vector<std::string> Args(const std::string& who) const {
        return {RUCKMOOR_BINARY, "--headless", "--assets", dir + "assets", "--prefs", dir + who + "-prefs.json",
                "--config", dir + "config.json", "--log-level", "warning", "--name", who, "--report",
                dir + who + ".json", "--exit-on-game-over", "--seconds", "120", "--speed", "2"};
    }
    nlohmann::json Report(const std::string& who) const { return Ruckmoor::Testing::ReadReport(dir + who + ".json"); }
    static nlohmann::json Character(const nlohmann::json& report, const std::string& name) {
        return Ruckmoor::Testing::CharacterNamed(report, name);
    }
};

TEST_F(CombatRun, AClientShootsTheHostThreeTimesAndBothSeeTheSameEndAndStop) {
    const std::string port = std::to_string(Ruckmoor::Testing::FreeLoopbackUdpPort());
    auto host = Args("Host");
    host.insert(host.end(), {"--play", "offline", "--bots", "0", "--port", port, "--max-score", "3", "--respawn-time", "1"});
    ChildProcess h(host, dir + "Host.err");
    ASSERT_TRUE(h.started());
    // the client joins, then holds its aim stick straight ahead: north, at the host
    std::ofstream(dir + "aim.txt") << "2.0 aim 0 1\n";
    auto client = Args("Shooter");
    client.insert(client.end(), {"--join", "127.0.0.1:" + port, "--input-script", dir + "aim.txt"});
    ChildProcess c(client, dir + "Shooter.err");
    ASSERT_TRUE(c.started());
    EXPECT_EQ(c.Wait(std::chrono::seconds(100)), 0) << ReadFile(dir + "Shooter.err");
    EXPECT_EQ(h.Wait(std::chrono::seconds(20)), 0) << ReadFile(dir + "Host.err");

    const nlohmann::json reports[] = {Report("Host"), Report("Shooter")};
    for (const auto& report : reports) {
        SCOPED_TRACE(report.value("isServer", false) ? "host" : "client");
        ASSERT_TRUE(report.is_object());
        EXPECT_EQ(report["gameOver"], true) << report.dump();
        EXPECT_EQ(report["winner"], 1) << "the shooter's team, blue";
        ASSERT_TRUE(report["gameOverAt"].is_number());
        // stopped by itself: the session ends 4 s after the game over, the run a frame later
        EXPECT_LE(report["gameTime"].get<double>() - report["gameOverAt"].get<double>(), 5.0);
        EXPECT_LT(report["gameTime"].get<double>(), 120.0);
        EXPECT_EQ(report["teams"][1]["score"], 3);
        const auto shooter = Character(report, "Shooter");
        const auto target = Character(report, "Host");
        ASSERT_FALSE(shooter.is_null()) << report.dump();
        ASSERT_FALSE(target.is_null()) << report.dump();
        EXPECT_EQ(shooter["kills"], 3);
        EXPECT_EQ(shooter["deaths"], 0);
        EXPECT_EQ(target["deaths"], 3);
        EXPECT_EQ(target["kills"], 0);
        EXPECT_GE(shooter["damageDealt"].get<int>(), 30) << "three times the host's health";
        EXPECT_EQ(target["killedBy"], "Shooter");
    }
}

}  // namespace
