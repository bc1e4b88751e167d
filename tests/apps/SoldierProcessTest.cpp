// Real processes steering soldiers with input scripts: walking, firing, a client whose walk and
// shots the host counts, and a windowed walk seen from the chase camera (under xvfb-run).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/FreeLoopbackPort.h"
#include "tests/apps/ChildProcess.h"
#include "tests/apps/RunDirectory.h"
#include "tests/apps/ReportFile.h"
#include "tests/apps/XvfbRun.h"
#include "tests/engine/app/PngImage.h"

using namespace Ruckmoor::Testing;

namespace {

struct SoldierRun : Ruckmoor::Testing::RunDirectory {
    SoldierRun() : RunDirectory("soldier") {}

    std::vector<std::string> Args(const std::string& who, const std::string& script) const {
        std::ofstream(dir + who + ".txt") << script;
        return {RUCKMOOR_BINARY, "--headless", "--prefs", dir + who + "-prefs.json", "--config", dir + "config.json",
                "--log-level", "warning", "--name", who, "--input-script", dir + who + ".txt",
                "--report", dir + who + ".json"};
    }
    /// Runs an offline game for `seconds` of game time and returns its report.
    nlohmann::json Offline(const std::string& script, const std::string& seconds) {
        auto args = Args("Solo", script);
        args.insert(args.end(), {"--play", "offline", "--bots", "0", "--port", "0", "--seconds", seconds, "--speed", "0"});
        ChildProcess run(args, dir + "Solo.err");
        EXPECT_EQ(run.Wait(), 0) << ReadFile(dir + "Solo.err");
        return Report("Solo");
    }
    static nlohmann::json Character(const nlohmann::json& report, const std::string& name) {
        return Ruckmoor::Testing::CharacterNamed(report, name);
    }
};

TEST_F(SoldierRun, HoldingWForTwoSecondsWalksTheSoldierAcrossTheArena) {
    const auto report = Offline("1.0 key down W\n3.0 key up W\n", "3.5");
    const auto me = Character(report, "Solo");
    ASSERT_FALSE(me.is_null()) << report.dump();
    // 16 units at full speed; the arena's cover or a wall may stop it sooner
    EXPECT_GT(me["distanceWalked"].get<double>(), 5) << me.dump();
    EXPECT_LE(me["distanceWalked"].get<double>(), 16.5) << me.dump();
    EXPECT_EQ(me["shots"], 0);
}

TEST_F(SoldierRun, HoldingTheAimStickForThreeSecondsFiresThreeToFiveShots) {
    const auto report = Offline("1.0 aim 0 1\n4.0 aim 0 0\n", "5");
    const auto me = Character(report, "Solo");
    ASSERT_FALSE(me.is_null()) << report.dump();
    EXPECT_GE(me["shots"].get<int>(), 3) << me.dump();
    EXPECT_LE(me["shots"].get<int>(), 5) << me.dump();
    EXPECT_EQ(me["refusedShots"], 0);
    EXPECT_EQ(report["pools"]["Bullet"]["spawned"], me["shots"]) << "each shot took a standard bullet from its pool";
}

TEST_F(SoldierRun, TheHostCountsAJoinedClientsWalkAndShots) {
    const std::string port = std::to_string(Ruckmoor::Testing::FreeLoopbackUdpPort());
    auto host = Args("Host", "");
    // the host ends first, so its report still holds the client's character
    host.insert(host.end(), {"--play", "offline", "--bots", "0", "--port", port, "--seconds", "7"});
    ChildProcess h(host, dir + "Host.err");
    ASSERT_TRUE(h.started());
    // the client's clock starts when it does: a second to join, then walk and fire for two
    auto client = Args("Walker", "2.0 key down W\n2.0 aim 1 0\n4.0 key up W\n4.0 aim 0 0\n");
    client.insert(client.end(), {"--join", "127.0.0.1:" + port, "--seconds", "10"});
    ChildProcess c(client, dir + "Walker.err");
    EXPECT_EQ(c.Wait(), 0) << ReadFile(dir + "Walker.err");
    EXPECT_EQ(h.Wait(), 0) << ReadFile(dir + "Host.err");
    const auto walker = Character(Report("Host"), "Walker");
    ASSERT_FALSE(walker.is_null()) << Report("Host").dump();
    EXPECT_GT(walker["distanceWalked"].get<double>(), 5) << walker.dump();
    EXPECT_GE(walker["shots"].get<int>(), 2) << walker.dump();
    EXPECT_EQ(walker["refusedShots"], 0) << "an honest client's shots all count";
}

TEST_F(SoldierRun, AfterAWalkTheChaseCameraShowsTheSoldierFromBehind) {
    const std::string xvfbRun = FindOnPath("xvfb-run");
    if (xvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed: the windowed walk is skipped";
    std::vector<std::string> args = {xvfbRun, "-a", "-s", "-screen 0 1280x720x24"};
    for (const std::string& a : Args("Solo", "0.5 key down W\n2.5 key up W\n")) args.push_back(a);
    std::erase(args, std::string("--headless"));
    args.insert(args.end(), {"--play", "offline", "--bots", "0", "--port", "0", "--seconds", "4.5", "--width", "1280", "--height",
                             "720", "--screenshot", dir + "walk.png"});
    ASSERT_EQ(RunBounded(args, std::chrono::seconds(180)), 0);
    const auto me = Character(Report("Solo"), "Solo");
    ASSERT_FALSE(me.is_null()) << Report("Solo").dump();
    EXPECT_GT(me["distanceWalked"].get<double>(), 5) << me.dump();
    EXPECT_EQ(me["team"], 0) << "the offline host plays for the first team, red";

    const auto shot = Engine::Testing::PngImage::Load(dir + "walk.png");
    ASSERT_EQ(shot.w, 1280);
    ASSERT_EQ(shot.h, 720);
    // the camera rides behind and above the turret: the soldier stands in the middle of the
    // picture, its team colour on helmet, shoulders and pack (the red spawn pad is far behind)
    auto teamRed = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const glm::ivec3 p = shot.Pixel(x, y);
                n += p.r > 110 && p.r > 2 * p.g && p.r > 2 * p.b;
            }
        return n;
    };
    EXPECT_GT(teamRed(560, 260, 720, 560), 150) << "the soldier in the middle of the view";
    EXPECT_LT(teamRed(260, 130, 1020, 240), 50) << "nothing red in the sky between the HUD and the horizon";
}

}  // namespace
