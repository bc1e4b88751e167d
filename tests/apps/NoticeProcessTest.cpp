// The notices over the match between real processes: a host that quits tells its client, whose
// log and screen say so at once; an offline match starts even when another program holds the
// game's port.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "XvfbRun.h"
#include "game/core/MatchNotices.h"
#include "tests/FreeLoopbackPort.h"
#include "tests/apps/ChildProcess.h"
#include "tests/apps/RunDirectory.h"
#include "tests/engine/app/PngImage.h"

using namespace Ruckmoor::Testing;
using Engine::Testing::PngImage;

namespace {

struct NoticeRun : RunDirectory {
    NoticeRun() : RunDirectory("notice") {}
    std::vector<std::string> Args(const std::string& who) const {
        return {RUCKMOOR_BINARY, "--prefs", dir + who + "-prefs.json", "--config", dir + "config.json", "--log-level",
                "info", "--name", who, "--report", dir + who + ".json"};
    }
};

/// Pixels in the rectangle that pass `test`.
int Count(const PngImage& shot, int x0, int y0, int x1, int y1, bool (*test)(const glm::ivec3&)) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += test(shot.Pixel(x, y));
    return n;
}
bool White(const glm::ivec3& p) { return p.x > 225 && p.y > 225 && p.z > 225; }
/// The notice's dark slate panel.
bool Slate(const glm::ivec3& p) { return p.x < 60 && p.y < 60 && p.z < 75 && p.z >= p.x; }

TEST_F(NoticeRun, AHostThatQuitsIsToldOnTheClientsScreenAndInItsLogAtOnce) {
    const std::string port = std::to_string(FreeLoopbackUdpPort());
    auto host = Args("Ada");
    host.insert(host.end(), {"--headless", "--play", "offline", "--bots", "0", "--port", port, "--seconds", "120"});
    ChildProcess h(host, dir + "Ada.err");
    ASSERT_TRUE(h.started());
    const std::string xvfbRun = FindOnPath("xvfb-run");
    std::vector<std::string> client;
    if (!xvfbRun.empty()) client = {xvfbRun, "-a", "-s", "-screen 0 720x1280x24"};
    const auto game = Args("Bob");
    client.insert(client.end(), game.begin(), game.end());
    client.insert(client.end(), {"--join", "127.0.0.1:" + port, "--seconds", "90"});
    const std::string png = dir + "notice.png";
    if (xvfbRun.empty())
        client.insert(client.end(), {"--headless"});
    else
        client.insert(client.end(), {"--width", "720", "--height", "1280", "--screenshot", png, "--screenshot-when",
                                     "notice", "--exit-after-screenshot"});
    if (!xvfbRun.empty()) {
        // the display stack leaks a little of its own on the way out; that is not the game's
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", ((asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 1);  // a mixer without a sound card
    }
    ChildProcess c(client, dir + "Bob.err");
    ASSERT_TRUE(c.started());
    // the host has admitted the client: it is in the match
    ASSERT_TRUE(WaitForText(dir + "Ada.err", "Admitted client 1", std::chrono::seconds(60))) << ReadFile(dir + "Ada.err");
    EXPECT_EQ(h.Stop(), 0) << "the host quits as a player closing the game";
    ASSERT_TRUE(WaitForText(dir + "Bob.err", "Notice: ", std::chrono::seconds(60))) << ReadFile(dir + "Bob.err");
    if (xvfbRun.empty()) {
        c.Stop();
    } else {
        EXPECT_EQ(c.Wait(std::chrono::seconds(60)), 0) << "the shot ends the run: " << ReadFile(dir + "Bob.err");
    }
    const std::string log = ReadFile(dir + "Bob.err");
    EXPECT_NE(log.find("The host has left the session"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("Notice: ") + Ruckmoor::NoticeTexts::hostLeft), std::string::npos) << log;
    // it learnt from the host's goodbye, not from a silence that outlasted a time-out
    std::smatch heard;
    ASSERT_TRUE(std::regex_search(log, heard, std::regex("ended with its goodbye; last heard from it (\\d+) ms before"))) << log;
    EXPECT_LT(std::stoi(heard[1]), 1000);
    const nlohmann::json report = Report("Bob");
    ASSERT_TRUE(report.is_object()) << log;
    ASSERT_FALSE(report["notices"].empty());
    EXPECT_EQ(report["notices"][0]["text"], Ruckmoor::NoticeTexts::hostLeft);
    if (xvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed: the notice's screenshot is not checked";
    const PngImage shot = PngImage::Load(png);
    ASSERT_EQ(shot.w, 720);
    // below the portrait HUD's top panels, the notice's panel with its two white lines
    EXPECT_GT(Count(shot, 40, 318, 680, 390, Slate), 8000) << "the panel";
    EXPECT_GT(Count(shot, 40, 318, 680, 390, White), 300) << "its text";
}

TEST_F(NoticeRun, PlayOfflineStartsAMatchWhileAnotherProgramHoldsPort7777) {
    // hold the game's port as another program would; if one already does, it is held all the same
    const int holder = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(7777);
    const bool ours = bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    auto args = Args("Offline");
    args.insert(args.end(), {"--headless", "--menu-action", "play-offline", "--bots", "0", "--seconds", "8", "--speed", "0"});
    ChildProcess p(args, dir + "Offline.err");
    ASSERT_TRUE(p.started());
    EXPECT_EQ(p.Wait(std::chrono::seconds(90)), 0) << ReadFile(dir + "Offline.err");
    close(holder);
    const std::string log = ReadFile(dir + "Offline.err");
    EXPECT_NE(log.find("CreateMatch: port 7777 is taken; hosting on a free port instead"), std::string::npos)
        << (ours ? "" : "(7777 was held by someone else) ") << log;
    const nlohmann::json report = Report("Offline");
    ASSERT_TRUE(report.is_object()) << log;
    EXPECT_NE(report["scene"], "Menu") << "the match started";
    EXPECT_EQ(report["isServer"], true);
    EXPECT_FALSE(report["characters"].empty());
    ASSERT_FALSE(report["notices"].empty());
    EXPECT_EQ(report["notices"][0]["text"], Ruckmoor::NoticeTexts::portTaken);
}

}  // namespace
