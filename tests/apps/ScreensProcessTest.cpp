// The menu and the match HUD as a player meets them, in real processes: windowed runs under
// xvfb-run (skipped where it is not installed) show the menu at landscape and portrait sizes and
// reach a match from its play button; a headless match reports what its HUD shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "XvfbRun.h"
#include "tests/engine/app/PngImage.h"

using namespace Ruckmoor::Testing;
using Engine::Testing::PngImage;

namespace {

// Owns the folder of one test, with the settings and the player's store written before a run
// starts. Cleanup sits in the destructor, so it also happens when a failed ASSERT returns early
// from the test.
struct Dir {
    // The tests here share this path within one process, so each relies on the previous `Dir`
    // having removed its folder. The trailing slash lets file names be appended directly.
    std::string path = ::testing::TempDir() + "ruckmoor-screens-" + std::to_string(getpid()) + "/";
    Dir() {
        // The folder has to exist first, because opening an output file does not create its
        // directory.
        std::filesystem::create_directories(path);
        // every socket of the run stays on loopback
        std::ofstream(path + "config.json") << R"({"net.listenAddress": "127.0.0.1", "net.advertiseAddress": "127.0.0.1",
                                                  "lan.broadcastAddress": "127.0.0.1", "net.port": 0})";
        // a player with twelve career kills
        std::ofstream(path + "prefs.json") << R"({"RankKills": {"text": "12"}, "RK_playerName": {"text": "Ada"}})";
    }
    ~Dir() { std::filesystem::remove_all(path); }
};

// Exceptions are switched off, so a missing or malformed file gives a discarded value instead of
// throwing. Such a value is not an object, which is why the tests assert `is_object()` on a report
// before reading its fields.
nlohmann::json ReadJson(const std::string& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

// The arguments common to the runs, with the executable first because the list becomes the argv of
// a process. Each test appends its own options.
std::vector<std::string> Game(const Dir& dir, const std::string& report) {
    return {RUCKMOOR_BINARY, "--prefs", dir.path + "prefs.json", "--config", dir.path + "config.json",
            "--log-level", "error", "--report", report};
}

/// A windowed run of the game under xvfb-run with a screen of `width` x `height`.
int Windowed(const std::string& xvfbRun, int width, int height, std::vector<std::string> game) {
    // The screen gets exactly the window's size. The server options form one argument although
    // they contain spaces, for example "-screen 0 1280x720x24", as no shell splits this list; -a
    // lets xvfb-run pick a free display number.
    const std::string w = std::to_string(width), h = std::to_string(height);
    std::vector<std::string> args = {xvfbRun, "-a", "-s", "-screen 0 " + w + "x" + h + "x24"};
    // xvfb-run takes its own options first and then the command to run, so the size added after
    // the game's arguments goes to the game.
    args.insert(args.end(), game.begin(), game.end());
    args.insert(args.end(), {"--width", w, "--height", h});
    // Gives the game's exit code through xvfb-run, -2 when the limit passed, and -1 when the start
    // failed or a signal ended the run, so comparing with 0 covers these failures.
    return RunBounded(args, std::chrono::seconds(180));
}

// Red, Green and Blue must keep the values 0, 1 and 2, because `Shows` uses them as channel
// indices. Teal has no channel of its own and is handled before that cast.
enum class Hue { Red, Green, Blue, Teal };
/// True when the channel of `hue` clearly leads the other two at the pixel (top-left origin).
bool Shows(const PngImage& image, int x, int y, Hue hue) {
    // For teal, green and blue must each exceed red by more than 60: (20, 100, 110) passes since
    // 80 is below both.
    const glm::ivec3 p = image.Pixel(x, y);
    if (hue == Hue::Teal) return p.x + 60 < p.y && p.x + 60 < p.z;
    const int lead = p[static_cast<int>(hue)];
    // A lead of exactly 40 is enough: for red, (200, 160, 100) passes and (200, 161, 100) does
    // not.
    for (int c = 0; c < 3; ++c)
        if (c != static_cast<int>(hue) && lead < p[c] + 40) return false;
    return true;
}

}  // namespace

// Both sizes run against the same folder and store, one after the other, and each is judged by its
// screenshot as well as its report.
TEST(ScreensProcessTest, TheMenuShowsItsPlayButtonsAndTheCareerBadgeInLandscapeAndPortrait) {
    const std::string xvfbRun = FindOnPath("xvfb-run");
    if (xvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed: the windowed menu runs are skipped";
    const Dir dir;
    struct Case {
        int width, height;
        struct {
            int x, y;
        } online, lan, offline, badge;  ///< points on each play button clear of its label, on the badge
    };
    // The points are pixels of the screenshot, counted from the top left, so they hold only for
    // these window sizes. In both layouts the buttons sit 104 pixels apart, for example 372, 476
    // and 580, so a layout change means measuring them again.
    for (const Case& c : {Case{1280, 720, {90, 372}, {90, 476}, {90, 580}, {143, 234}},
                          Case{720, 1280, {110, 842}, {110, 946}, {110, 1050}, {203, 274}}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The width in the names keeps the second run from being judged by the first run's files.
        const std::string png = dir.path + "menu-" + std::to_string(c.width) + ".png";
        const std::string report = dir.path + "menu-" + std::to_string(c.width) + ".json";
        auto game = Game(dir, report);
        game.insert(game.end(), {"--frames", "12", "--screenshot", png});
        ASSERT_EQ(Windowed(xvfbRun, c.width, c.height, game), 0);
        const PngImage shot = PngImage::Load(png);
        // The sample points mean nothing in a picture of another size, so a mismatch ends the test
        // before pixels are read.
        ASSERT_EQ(shot.w, c.width);
        ASSERT_EQ(shot.h, c.height);
        EXPECT_TRUE(Shows(shot, c.online.x, c.online.y, Hue::Blue)) << "PLAY ONLINE";
        EXPECT_TRUE(Shows(shot, c.lan.x, c.lan.y, Hue::Teal)) << "PLAY ON LAN";
        EXPECT_TRUE(Shows(shot, c.offline.x, c.offline.y, Hue::Green)) << "PLAY OFFLINE";
        EXPECT_GT(shot.Brightness(c.badge.x, c.badge.y), 500) << "the silver badge of twelve career kills";
        const auto r = ReadJson(report);
        ASSERT_TRUE(r.is_object());
        EXPECT_EQ(r["scene"], "Menu");
        // Compares the whole object, so an added or missing field fails as well as a changed
        // value.
        EXPECT_EQ(r["menu"], (nlohmann::json{{"shown", true}, {"pressed", nullptr}, {"restarted", false}}));
        EXPECT_TRUE(r["hud"].is_null()) << "no match, no HUD";
    }
}

// The command line has no --play option, so the match has to come from the menu action.
TEST(ScreensProcessTest, PressingPlayOfflineOnTheWindowedMenuReachesTheMatchAndItsHud) {
    const std::string xvfbRun = FindOnPath("xvfb-run");
    if (xvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed: the windowed match run is skipped";
    const Dir dir;
    const std::string png = dir.path + "hud.png", report = dir.path + "hud.json";
    auto game = Game(dir, report);
    game.insert(game.end(), {"--menu-action", "play-offline", "--frames", "90", "--screenshot", png});
    ASSERT_EQ(Windowed(xvfbRun, 1280, 720, game), 0);
    const auto r = ReadJson(report);
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["menu"]["pressed"], "play-offline");
    EXPECT_EQ(r["menu"]["shown"], true);
    // Only leaving the menu is required; the match scene's name is not fixed here.
    EXPECT_NE(r["scene"], "Menu");
    ASSERT_TRUE(r["hud"].is_object());
    // The store holds the text "12", and the HUD must report it as a number.
    EXPECT_EQ(r["hud"]["careerScore"], 12);
    EXPECT_EQ(r["hud"]["rankBadge"], 2);
    const PngImage shot = PngImage::Load(png);
    ASSERT_EQ(shot.w, 1280);
    // The two sample points lie 20 pixels either side of the middle of the 1280 pixel wide
    // picture, at x = 640.
    EXPECT_TRUE(Shows(shot, 620, 100, Hue::Red)) << "the first team's panel, in its colour";
    EXPECT_TRUE(Shows(shot, 660, 100, Hue::Blue)) << "the second team's panel";
    EXPECT_GT(shot.Brightness(180, 540), 450) << "the move stick's knob in the lower left corner";
}

// Opens no window, so unlike the other two tests it needs no xvfb-run and is not skipped.
TEST(ScreensProcessTest, AHeadlessMatchReportsWhatItsHudShows) {
    const Dir dir;
    const std::string report = dir.path + "headless.json";
    auto game = Game(dir, report);
    game.insert(game.end(), {"--headless", "--play", "offline", "--bots", "0", "--seconds", "2", "--speed", "0"});
    ASSERT_EQ(RunBounded(game, std::chrono::seconds(120)), 0);
    const auto r = ReadJson(report);
    ASSERT_TRUE(r.is_object());
    ASSERT_TRUE(r["hud"].is_object());
    const auto& hud = r["hud"];
    std::vector<int> scores, sizes;
    // Gathers the values in the report's team order, so the comparisons below also check that the
    // HUD lists the teams in that order.
    for (const auto& team : r["teams"]) {
        scores.push_back(team["score"]);
        sizes.push_back(team["size"]);
    }
    EXPECT_EQ(hud["scores"], scores) << "the HUD shows the match's scores";
    EXPECT_EQ(hud["sizes"], sizes);
    // Fixes the actual sizes, one player and an empty second team, since equality with the HUD
    // alone would also hold for two empty lists.
    EXPECT_EQ(sizes, (std::vector<int>{1, 0}));
    EXPECT_EQ(hud["careerScore"], 12);
    EXPECT_EQ(hud["rankBadge"], 2);
    EXPECT_EQ(hud["killCounter"], 0);
    for (const char* empty : {"deathText", "spawnDelay", "gameOverText"}) EXPECT_TRUE(hud[empty].is_null()) << empty;
    EXPECT_EQ(hud["gameOverShown"], false);
    EXPECT_EQ(r["menu"], (nlohmann::json{{"shown", false}, {"pressed", nullptr}, {"restarted", false}}))
        << "a headless run skips the menu";
    // Read after the process has ended, from the same file it was given as its store. The value
    // must still be text, not a number.
    const auto prefs = ReadJson(dir.path + "prefs.json");
    EXPECT_EQ(prefs["RankKills"]["text"], "12") << "the career score is kept as it was";
}
