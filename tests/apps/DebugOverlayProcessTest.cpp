// A windowed run of the real game under xvfb-run: with --debug-overlay the screenshot shows the
// box of debug messages over the middle of the screen (a quarter in from every edge), without the
// flag it does not. Skipped where xvfb-run is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <stb/stb_image.h>

extern char** environ;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

/// Runs `args` in a process group of its own and waits up to `limit`; past it the whole group
/// (xvfb-run, its Xvfb and the game) is stopped, so no X server outlives the test.
int RunBounded(const std::vector<std::string>& args, std::chrono::seconds limit) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("ASAN_OPTIONS=", 0) != 0) env.emplace_back(*e);
    const char* asan = std::getenv("ASAN_OPTIONS");
    // the display stack leaks a little of its own on the way out; that is not the game's
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
    env.push_back("ALSOFT_DRIVERS=null");  // a mixer without a sound card
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    if (spawned != 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-pid, SIGTERM);
            std::this_thread::sleep_for(std::chrono::seconds(2));
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    /// Red + green + blue at a pixel counted from the top-left corner.
    int Brightness(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
        return p[0] + p[1] + p[2];
    }
};

Image Load(const std::string& file) {
    Image image;
    int channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &image.w, &image.h, &channels, 3);
    if (data) image.rgb.assign(data, data + static_cast<size_t>(image.w) * static_cast<size_t>(image.h) * 3);
    stbi_image_free(data);
    return image;
}

TEST(DebugOverlayProcessTest, TheFlagShowsTheBoxInTheMiddleOfAWindowedRun) {
    const std::string xvfbRun = FindOnPath("xvfb-run");
    if (xvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed: the windowed overlay run is skipped";
    const std::string dir = ::testing::TempDir() + "ruckmoor-overlay-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "config.json") << "{}";
    Image shots[2];
    for (int withFlag = 0; withFlag < 2; ++withFlag) {
        const std::string png = dir + (withFlag ? "overlay.png" : "plain.png");
        std::vector<std::string> args = {xvfbRun, "-a", "-s", "-screen 0 1280x720x24", RUCKMOOR_BINARY,
                                         "--screenshot", png, "--frames", "30", "--width", "1280", "--height", "720",
                                         "--prefs", dir + "prefs.json", "--config", dir + "config.json",
                                         "--log-level", "error"};
        if (withFlag) args.push_back("--debug-overlay");
        ASSERT_EQ(RunBounded(args, std::chrono::seconds(180)), 0) << (withFlag ? "with" : "without") << " the flag";
        shots[withFlag] = Load(png);
        ASSERT_EQ(shots[withFlag].w, kWidth);
        ASSERT_EQ(shots[withFlag].h, kHeight);
    }
    const Image& plain = shots[0];
    const Image& overlay = shots[1];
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
