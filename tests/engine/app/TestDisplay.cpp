/*
 * Gives a test its display, either by starting an Xvfb child process or by selecting SDL's
 * offscreen driver, and publishes the choice through DISPLAY and SDL_VIDEODRIVER. The constructor
 * falls back to offscreen when no server comes up. While xvfb_ is above 0 this object owns a
 * running child, which UseOffscreen and the destructor stop and reap. The variables belong to the
 * whole process and must be set before SDL starts its video; the destructor leaves them as they
 * are.
 */
#include "TestDisplay.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Engine::Testing {

namespace {
bool DisplayTaken(int n) {
    std::error_code ec;
    return std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock", ec) ||
           std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n), ec);
}
}  // namespace

TestDisplay::TestDisplay(int width, int height) {
    if (!StartXvfb(width, height)) UseOffscreen();
}

void TestDisplay::UseOffscreen() {
    // The guard matters: kill with a pid of -1 would signal every process the user may signal.
    if (xvfb_ > 0) {
        kill(xvfb_, SIGTERM);
        waitpid(xvfb_, nullptr, 0);
        xvfb_ = -1;
    }
    unsetenv("DISPLAY");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    how_ = "offscreen";
}

bool TestDisplay::StartXvfb(int width, int height) {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return false;
    // a number well above those people use, and one per process so parallel tests don't meet
    for (int n = 90 + getpid() % 200, tries = 0; tries < 50; ++n, ++tries) {
        // Candidates start between 90 and 289: pid 1234 gives 90 + 34 = 124, then 125 and so on
        // for up to 50 tries.
        if (DisplayTaken(n)) continue;
        char number[16];
        std::snprintf(number, sizeof number, ":%d", n);
        const std::string display = number;
        char screen[32];
        std::snprintf(screen, sizeof screen, "%dx%dx24", width, height);
        const pid_t pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            // the server must not hold the test's output open after the test ends
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execl("/usr/bin/Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            // Reached only when execl fails; _exit skips the exit handlers and stdio buffers the
            // child inherited from the test.
            _exit(127);
        }
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        for (int wait = 0; wait < 100; ++wait) {  // up to 5 s for the server to listen
            std::error_code ec;
            if (std::filesystem::exists(socket, ec)) {
                // Stored only once the socket exists, so a server that never came up is not left
                // for the destructor to stop.
                xvfb_ = pid;
                setenv("DISPLAY", display.c_str(), 1);
                unsetenv("SDL_VIDEODRIVER");
                how_ = "Xvfb " + display;
                return true;
            }
            if (waitpid(pid, nullptr, WNOHANG) == pid) break;  // it died: the number was taken after all
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return false;
}

TestDisplay::~TestDisplay() {
    if (xvfb_ > 0) {
        kill(xvfb_, SIGTERM);
        waitpid(xvfb_, nullptr, 0);
    }
}

}  // namespace Engine::Testing
