// A duel between real processes: a host and a joined client in a small arena whose two spawn
// points face each other. The client holds its aim stick towards the host's soldier; the host's
// rules (--max-score, --respawn-time) end the match after a few kills, and both processes stop by
// themselves soon after the game over (--exit-on-game-over).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/FreeLoopbackPort.h"
#include "tests/apps/ChildProcess.h"
#include "tests/apps/DuelArena.h"

using Ruckmoor::Testing::ChildProcess;
using Ruckmoor::Testing::ReadFile;

namespace {

struct CombatRun : ::testing::Test {
    // red (the host's team) north of the centre, blue (the client's) south, looking at it
    const Ruckmoor::Testing::DuelFolder duel{"combat", "BlueSpawn"};
    const std::string& dir = duel.dir;

    std::vector<std::string> Args(const std::string& who) const { return duel.HeadlessArgs(who, who); }
    nlohmann::json Report(const std::string& who) const { return duel.Report(who); }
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
    auto client = Args("Shooter");
    client.insert(client.end(), {"--join", "127.0.0.1:" + port, "--input-script", duel.AimAhead("Shooter")});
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
