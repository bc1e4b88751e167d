// The match HUD through a real match between processes: a host holds its aim at a joined client
// in a duel arena until the host's rules end the match. The reports show what each HUD showed
// (the scores, the death screen and its countdown, the winner, the game-over menu), the career
// score flushed at the end, the way back from the game-over menu, and a name with markup shown as
// written. Windowed runs under xvfb-run (skipped where it is missing) take the death screen and
// the game-over menu as the victim saw them; the pictures stay in the build folder's "screens"
// for people to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "XvfbRun.h"
#include "tests/FreeLoopbackPort.h"
#include "tests/apps/ChildProcess.h"
#include "tests/apps/DuelArena.h"
#include "tests/engine/app/PngImage.h"

using namespace Ruckmoor::Testing;
using Engine::Testing::PngImage;

namespace {

constexpr const char* kRedWins = "TEAM <color=#C8372D>Red</color> WINS!";

// The host's soldier (red) stands south and shoots north at the client's (blue) from 2 s on.
struct HudDuel : ::testing::Test {
    const DuelFolder duel{"hud-duel", "RedSpawn"};
    const std::string port = std::to_string(FreeLoopbackUdpPort());

    void SetUp() override {
        // a host with twelve career kills: badge 2 (11 to 15)
        std::ofstream(duel.dir + "Host-prefs.json") << R"({"RankKills": {"text": "12"}})";
    }
    /// Starts the host with its rules and extra flags; it stops after a game over or `seconds`.
    ChildProcess Host(const std::string& name, std::vector<std::string> rules, int seconds = 120, int speed = 2) const {
        auto args = duel.HeadlessArgs("Host", name, seconds, speed);
        args.insert(args.end(), {"--play", "offline", "--bots", "0", "--port", port, "--input-script", duel.AimAhead("Host")});
        args.insert(args.end(), rules.begin(), rules.end());
        return ChildProcess(args, duel.dir + "Host.err");
    }
    /// The client's arguments: it joins the host and stands still.
    std::vector<std::string> Client(std::vector<std::string> args) const {
        args.insert(args.end(), {"--join", "127.0.0.1:" + port});
        return args;
    }
    std::string Errors(const std::string& who) const { return ReadFile(duel.dir + who + ".err"); }
};

/// The HUD's scores and sizes are the match's own.
void ExpectHudShowsTheTeams(const nlohmann::json& report) {
    ASSERT_TRUE(report["hud"].is_object()) << report.dump();
    std::vector<int> scores, sizes;
    for (const auto& team : report["teams"]) {
        scores.push_back(team["score"]);
        sizes.push_back(team["size"]);
    }
    EXPECT_EQ(report["hud"]["scores"], scores);
    EXPECT_EQ(report["hud"]["sizes"], sizes);
}

}  // namespace

TEST_F(HudDuel, BothHudsFollowTheScoresToTheWinnerAndTheMenuAndTheHostsCareerIsStored) {
    ChildProcess host = Host("Ada", {"--max-score", "3", "--respawn-time", "1"});
    ASSERT_TRUE(host.started());
    ChildProcess client(Client(duel.HeadlessArgs("Bob", "Bob")), duel.dir + "Bob.err");
    ASSERT_TRUE(client.started());
    EXPECT_EQ(client.Wait(std::chrono::seconds(100)), 0) << Errors("Bob");
    EXPECT_EQ(host.Wait(std::chrono::seconds(20)), 0) << Errors("Host");

    for (const char* who : {"Host", "Bob"}) {
        SCOPED_TRACE(who);
        const nlohmann::json report = duel.Report(who);
        ASSERT_TRUE(report.is_object());
        EXPECT_EQ(report["winner"], 0) << "red, the host's team";
        EXPECT_EQ(report["teams"][0]["score"], 3);
        ExpectHudShowsTheTeams(report);
        const auto& hud = report["hud"];
        EXPECT_EQ(hud["gameOverText"], kRedWins) << "the winner stays with the menu";
        EXPECT_EQ(hud["gameOverShown"], true);
        EXPECT_TRUE(hud["deathText"].is_null()) << "the end leaves no death screen";
        EXPECT_TRUE(hud["spawnDelay"].is_null());
        EXPECT_EQ(hud["killCounter"], CharacterNamed(report, std::string(who) == "Host" ? "Ada" : "Bob")["kills"])
            << "the counter is the device's own player's kills";
        EXPECT_EQ(report["audio"]["musicTrack"], 1) << "the match's music";
    }
    EXPECT_EQ(duel.Report("Host")["hud"]["careerScore"], 15) << "the host's three kills count for its career";
    EXPECT_EQ(duel.Report("Host")["hud"]["rankBadge"], 2);
    EXPECT_EQ(duel.Prefs("Host")["RankKills"]["text"], "15") << "and are stored at the end";
    EXPECT_EQ(duel.Report("Bob")["hud"]["careerScore"], 0) << "Bob killed nobody";
}

TEST_F(HudDuel, TheVictimsHudNamesTheKillerAsWrittenAndCountsDownTheRespawn) {
    // the host's name is markup that would hide the rest of the death text if it were read as such
    const std::string name = "</color><color=#00000000>Ada";
    ChildProcess host = Host(name, {"--max-score", "3", "--respawn-time", "60"}, 40);
    ASSERT_TRUE(host.started());
    // the client is still dead when its run ends: killed within seconds, back only after a minute
    ChildProcess client(Client(duel.HeadlessArgs("Bob", "Bob", 30)), duel.dir + "Bob.err");
    ASSERT_TRUE(client.started());
    EXPECT_EQ(client.Wait(std::chrono::seconds(100)), 0) << Errors("Bob");
    EXPECT_EQ(host.Wait(std::chrono::seconds(60)), 0) << Errors("Host");

    const nlohmann::json report = duel.Report("Bob");
    ASSERT_TRUE(report.is_object());
    ExpectHudShowsTheTeams(report);
    const auto& hud = report["hud"];
    EXPECT_EQ(hud["scores"], (std::vector<int>{1, 0}));
    EXPECT_EQ(hud["deathText"], "KILLED BY\n<color=#C8372D>&lt;/color>&lt;color=#00000000>Ada</color>")
        << "the killer's name in its team colour, its markup shown as written";
    ASSERT_TRUE(hud["spawnDelay"].is_number_integer()) << hud.dump();
    EXPECT_GE(hud["spawnDelay"].get<int>(), 1);
    EXPECT_LE(hud["spawnDelay"].get<int>(), 60);
    EXPECT_FALSE(CharacterNamed(report, "Bob")["alive"].get<bool>());
    EXPECT_EQ(CharacterNamed(report, "Bob")["killedBy"], name) << "the name itself is kept as it was";
    EXPECT_EQ(hud["gameOverShown"], false);
    EXPECT_TRUE(hud["gameOverText"].is_null());
}

TEST_F(HudDuel, TheGameOverMenusButtonsLeadToANewMatchOrBackToTheMenu) {
    struct Case {
        const char* action;
        bool newMatch;
    };
    for (const Case& c : {Case{"play-again", true}, Case{"main-menu", false}}) {
        SCOPED_TRACE(c.action);
        std::ofstream(duel.dir + "Host-prefs.json") << R"({"RankKills": {"text": "12"}})";
        ChildProcess host = Host("Ada", {"--max-score", "1", "--respawn-time", "1", "--game-over-action", c.action}, 30);
        ASSERT_TRUE(host.started());
        ChildProcess client(Client(duel.HeadlessArgs("Bob", "Bob", 30)), duel.dir + "Bob.err");
        ASSERT_TRUE(client.started());
        EXPECT_EQ(host.Wait(std::chrono::seconds(100)), 0) << Errors("Host");
        client.Wait(std::chrono::seconds(60));

        const nlohmann::json report = duel.Report("Host");
        ASSERT_TRUE(report.is_object());
        EXPECT_EQ(report["menu"]["restarted"], c.newMatch);
        EXPECT_EQ(duel.Prefs("Host")["RankKills"]["text"], "13") << "the kill was stored before leaving";
        if (c.newMatch) {
            EXPECT_EQ(report["scene"], "Game");
            EXPECT_TRUE(report["isServer"].get<bool>()) << "the stored mode, offline, hosts again";
            ASSERT_TRUE(report["hud"].is_object());
            EXPECT_EQ(report["hud"]["scores"], (std::vector<int>{0, 0})) << "a fresh match";
            EXPECT_EQ(report["hud"]["gameOverShown"], false);
            EXPECT_EQ(report["hud"]["careerScore"], 13) << "the career goes on";
            EXPECT_EQ(report["audio"]["musicTrack"], 1);
        } else {
            EXPECT_EQ(report["scene"], "Menu");
            EXPECT_TRUE(report["hud"].is_null());
            EXPECT_EQ(report["audio"]["musicTrack"], 0) << "the menu's music";
        }
    }
}

namespace {

/// The red team's own colour, as its name is written (the dimmed red of its spawn pad is not).
bool TeamRed(const glm::ivec3& p) { return p.x > 160 && p.y < 100 && p.z < 100; }
bool AnyInRow(const PngImage& shot, int y, int fromX, int toX, bool (*test)(const glm::ivec3&)) {
    for (int x = fromX; x < toX; ++x)
        if (test(shot.Pixel(x, y))) return true;
    return false;
}
bool Yellow(const glm::ivec3& p) { return p.x > 180 && p.y > 150 && p.z < 120; }
/// The green of a health bar, also under the death screen's dark red veil.
bool Greenish(const glm::ivec3& p) { return p.y > 70 && p.y > p.x + 20 && p.y > p.z + 20; }

/// The victim (the client) windowed under xvfb-run: its screenshot of `screen`.
struct WindowedVictim : HudDuel {
    std::string xvfbRun = FindOnPath("xvfb-run");

    /// Runs the duel with the victim windowed at `width` x `height` and returns its screenshot.
    PngImage Shoot(const std::string& screen, std::vector<std::string> rules, int width, int height) {
        // at the window's pace; both end with the match (its rules end it) and not on the clock,
        // however long a loaded machine takes to bring the window up
        ChildProcess host = Host("Ada", rules, 600, 1);
        EXPECT_TRUE(host.started());
        const std::string png = duel.dir + screen + ".png", w = std::to_string(width), h = std::to_string(height);
        std::vector<std::string> args = {xvfbRun, "-a", "-s", "-screen 0 " + w + "x" + h + "x24"};
        auto game = Client(duel.Args("Bob", "Bob"));
        args.insert(args.end(), game.begin(), game.end());
        args.insert(args.end(), {"--width", w, "--height", h, "--exit-on-game-over", "--seconds", "600",
                                 "--screenshot", png, "--screenshot-when", screen});
        EXPECT_EQ(RunBounded(args, std::chrono::seconds(240)), 0) << screen;
        EXPECT_EQ(host.Wait(std::chrono::seconds(60)), 0) << Errors("Host");
        std::filesystem::create_directories(RUCKMOOR_SCREENS);
        const std::string kept = std::string(RUCKMOOR_SCREENS) + "/match-" + screen + "-" + w + "x" + h + ".png";
        std::filesystem::copy_file(png, kept, std::filesystem::copy_options::overwrite_existing);
        return PngImage::Load(png);
    }
};

}  // namespace

TEST_F(WindowedVictim, TheDeathScreenNamesTheKillerAndCountsDownOverTheKillerCamera) {
    if (xvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed: the windowed death screen is skipped";
    struct Case {
        int width, height;
        int nameY, digitY, digitX;  ///< the killer's name line, the countdown digit's row and left edge
        int killerTop;              ///< above the killer's head, where its floating display would be
    };
    for (const Case& c : {Case{1280, 720, 455, 530, 676, 100}, Case{720, 1280, 735, 810, 396, 150}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const PngImage shot = Shoot("death", {"--max-score", "2", "--respawn-time", "5"}, c.width, c.height);
        ASSERT_EQ(shot.w, c.width);
        ASSERT_EQ(shot.h, c.height);
        const int middle = c.width / 2;
        EXPECT_TRUE(AnyInRow(shot, c.nameY, middle - 60, middle + 60, TeamRed)) << "the killer's name in red";
        EXPECT_TRUE(AnyInRow(shot, c.digitY, c.digitX, c.digitX + 54, Yellow)) << "the countdown digit";
        // the killer stands above the texts; its floating name and health bar are hidden
        for (int y = c.killerTop; y < c.height / 2 - 10; y += 2)
            ASSERT_FALSE(AnyInRow(shot, y, middle - 120, middle + 120, Greenish)) << "an overhead bar at row " << y;
        EXPECT_LT(shot.Brightness(180, c.height - 180), 450) << "no move stick while dead";
    }
}

TEST_F(WindowedVictim, TheWinnerShowsOverTheLastViewThenTheGameOverMenuNamesItAgain) {
    if (xvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed: the windowed game-over screens are skipped";
    struct Case {
        const char* screen;
        int width, height;
        int titleY;            ///< the row through the winner's line
        int buttonX, buttonY;  ///< the left part of the menu's green button, clear of its label (0: no menu)
    };
    for (const Case& c : {Case{"game-over", 1280, 720, 320, 0, 0}, Case{"game-over", 720, 1280, 600, 0, 0},
                          Case{"game-over-menu", 1280, 720, 250, 450, 420},
                          Case{"game-over-menu", 720, 1280, 510, 170, 706}}) {
        SCOPED_TRACE(std::string(c.screen) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        const PngImage shot = Shoot(c.screen, {"--max-score", "1"}, c.width, c.height);
        ASSERT_EQ(shot.w, c.width);
        ASSERT_EQ(shot.h, c.height);
        const int middle = c.width / 2;
        EXPECT_TRUE(AnyInRow(shot, c.titleY, middle - 80, middle + 80, TeamRed)) << "the winning team's name in its colour";
        EXPECT_LT(shot.Brightness(180, c.height - 180), 450) << "no move stick after the end";
        if (c.buttonX == 0) continue;
        const glm::ivec3 playAgain = shot.Pixel(c.buttonX, c.buttonY);
        EXPECT_GT(playAgain.y, playAgain.x + 40) << "PLAY AGAIN";
        EXPECT_GT(playAgain.y, playAgain.z + 40);
    }
}
