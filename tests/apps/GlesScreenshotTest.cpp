// The real program drawing its menu through an OpenGL 3.3 context and through an OpenGL ES 3.0
// one (--gles), each in a process of its own under a display the test starts: both screenshots
// show the same picture.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/app/PngImage.h"
#include "tests/engine/app/TestDisplay.h"

extern char** environ;

namespace {

struct ProcessRun {
    int exitCode = -1;
    std::string log;  ///< standard error
};

ProcessRun RunToEnd(const std::vector<std::string>& args, const std::string& errFile) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // the display stack leaks a little of its own on the way out (see ScreenshotTest.cpp)
    std::vector<std::string> env{"ASAN_OPTIONS=detect_leaks=0"};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    ProcessRun run;
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::stringstream text;
    text << std::ifstream(errFile).rdbuf();
    run.log = text.str();
    return run;
}

TEST(GlesScreenshot, TheMenuLooksTheSameThroughOpenGlEsAsThroughDesktopOpenGl) {
    Engine::Testing::TestDisplay display(1280, 720);
    const std::string dir = ::testing::TempDir() + "ruckmoor-gles-" + std::to_string(getpid()) + "/";
    ASSERT_EQ(system(("mkdir -p " + dir).c_str()), 0);
    std::ofstream(dir + "config.json") << R"({"net.listenAddress": "127.0.0.1", "net.advertiseAddress": "127.0.0.1"})";
    Engine::Testing::PngImage shots[2];
    for (int es = 0; es < 2; ++es) {
        const std::string name = es ? "es" : "desktop";
        std::vector<std::string> args{RUCKMOOR_BINARY, "--frames", "10", "--seed", "7", "--screenshot", dir + name + ".png",
                                      "--prefs", dir + name + "-prefs.json", "--config", dir + "config.json"};
        if (es) args.push_back("--gles");
        const ProcessRun run = RunToEnd(args, dir + name + ".log");
        if (run.exitCode != 0 && run.log.find("no window could be opened") != std::string::npos)
            GTEST_SKIP() << "no " << name << " window under " << display.how() << ":\n" << run.log;
        ASSERT_EQ(run.exitCode, 0) << run.log;
        EXPECT_EQ(run.log.find("Renderer: OpenGL ES 3") != std::string::npos, es == 1) << run.log;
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

// The display stack leaks a little of its own on the way out (see ScreenshotTest.cpp).
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
