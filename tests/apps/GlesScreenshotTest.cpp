// The real program drawing its menu through an OpenGL 3.3 context and through an OpenGL ES 3.0
// one (--gles), each in a process of its own under a display the test starts: both screenshots
// show the same picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "tests/engine/app/PngImage.h"
#include "tests/engine/app/TestDisplay.h"

using Ruckmoor::Testing::ChildProcess;
using Ruckmoor::Testing::ReadFile;

namespace {

TEST(GlesScreenshot, TheMenuLooksTheSameThroughOpenGlEsAsThroughDesktopOpenGl) {
    Engine::Testing::TestDisplay display(1280, 720);
    // for the children: the display stack leaks a little of its own on the way out (see
    // ScreenshotTest.cpp), and a mixer without a sound card keeps their logs quiet
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    const std::string dir = ::testing::TempDir() + "ruckmoor-gles-" + std::to_string(getpid()) + "/";
    ASSERT_EQ(system(("mkdir -p " + dir).c_str()), 0);
    std::ofstream(dir + "config.json") << R"({"net.listenAddress": "127.0.0.1", "net.advertiseAddress": "127.0.0.1"})";
    Engine::Testing::PngImage shots[2];
    for (int es = 0; es < 2; ++es) {
        const std::string name = es ? "es" : "desktop";
        std::vector<std::string> args{RUCKMOOR_BINARY, "--frames", "10", "--seed", "7", "--screenshot", dir + name + ".png",
                                      "--prefs", dir + name + "-prefs.json", "--config", dir + "config.json"};
        if (es) args.push_back("--gles");
        const int exitCode = ChildProcess(args, dir + name + ".log").Wait();
        const std::string log = ReadFile(dir + name + ".log");
        if (exitCode != 0 && log.find("no window could be opened") != std::string::npos)
            GTEST_SKIP() << "no " << name << " window under " << display.how() << ":\n" << log;
        ASSERT_EQ(exitCode, 0) << log;
        EXPECT_EQ(log.find("Renderer: OpenGL ES 3") != std::string::npos, es == 1) << log;
        shots[es] = Engine::Testing::PngImage::Load(dir + name + ".png");
        ASSERT_EQ(shots[es].w, 1280) << name;
        ASSERT_EQ(shots[es].h, 720) << name;
    }
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < shots[0].rgb.size(); i += 3)
        colours.insert(uint32_t(shots[0].rgb[i]) << 16 | uint32_t(shots[0].rgb[i + 1]) << 8 | shots[0].rgb[i + 2]);
    const size_t pixels = shots[0].rgb.size() / 3, differing = shots[1].PixelsDifferingFrom(shots[0], 24);
    EXPECT_GT(colours.size(), 100u) << "the menu shows a scene and widgets, not a flat colour";
    // the menu's particles move with the real frame time, so a few hundred pixels may differ
    EXPECT_LT(differing, pixels / 200) << differing << " of " << pixels << " pixels differ under " << display.how();
    system(("rm -rf " + dir).c_str());
}

}  // namespace
