// A windowed run of the real game under xvfb-run: with --debug-overlay the screenshot shows the
// box of debug messages over the middle of the screen (a quarter in from every edge), without the
// flag it does not. Skipped where xvfb-run is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "XvfbRun.h"
#include "tests/engine/app/PngImage.h"

using namespace Ruckmoor::Testing;
using Engine::Testing::PngImage;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

TEST(DebugOverlayProcessTest, TheFlagShowsTheBoxInTheMiddleOfAWindowedRun) {
    const std::string xvfbRun = FindOnPath("xvfb-run");
    if (xvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed: the windowed overlay run is skipped";
    const std::string dir = ::testing::TempDir() + "ruckmoor-overlay-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "config.json") << "{}";
    // fixed frame time: both runs show the menu's moving backdrop at the same moment
    PngImage shots[2];
    for (int withFlag = 0; withFlag < 2; ++withFlag) {
        const std::string png = dir + (withFlag ? "overlay.png" : "plain.png");
        std::vector<std::string> args = {xvfbRun, "-a", "-s", "-screen 0 1280x720x24", RUCKMOOR_BINARY,
                                         "--screenshot", png, "--frames", "30", "--width", "1280", "--height", "720",
                                         "--prefs", dir + "prefs.json", "--config", dir + "config.json",
                                         "--log-level", "error", "--fixed-dt", "0.016"};
        if (withFlag) args.push_back("--debug-overlay");
        ASSERT_EQ(RunBounded(args, std::chrono::seconds(180)), 0) << (withFlag ? "with" : "without") << " the flag";
        shots[withFlag] = PngImage::Load(png);
        ASSERT_EQ(shots[withFlag].w, kWidth);
        ASSERT_EQ(shots[withFlag].h, kHeight);
    }
    const PngImage& plain = shots[0];
    const PngImage& overlay = shots[1];
    // the box: x 320..960, y 180..540; these points are clear of its text and of the menu's panel
    struct Point {
        int x, y;
    };
    for (const Point& p : {Point{322, 400}, Point{640, 300}, Point{800, 450}, Point{500, 537}, Point{640, 183}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_LT(overlay.Brightness(p.x, p.y), plain.Brightness(p.x, p.y) * 2 / 3) << "darkened by the box";
    }
    // just outside its edges nothing changes
    for (const Point& p : {Point{316, 400}, Point{640, 176}, Point{500, 544}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_NEAR(overlay.Brightness(p.x, p.y), plain.Brightness(p.x, p.y), 40);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
