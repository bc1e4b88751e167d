#pragma once
// Child processes of process tests: started without a shell, optionally with standard error in a
// file, waited for with a bound, and never left running.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace Ruckmoor::Testing {

class ChildProcess {
public:
    ChildProcess() = default;
    /// Starts `args[0]` (searched on PATH) with `args`; standard error goes to `stderrFile` and
    /// standard output to `stdoutFile` when given.
    explicit ChildProcess(const std::vector<std::string>& args, const std::string& stderrFile = {},
                          const std::string& stdoutFile = {}) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!stderrFile.empty())
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (!stdoutFile.empty())
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_), status_(other.status_) { other.pid_ = -1; }
    ChildProcess& operator=(ChildProcess&& other) noexcept {
        std::swap(pid_, other.pid_);
        std::swap(status_, other.status_);
        return *this;
    }
    ~ChildProcess() {
        if (running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool started() const { return pid_ > 0; }
    /// Started and not yet ended (an ended child's exit is collected here).
    bool running() {
        if (pid_ <= 0 || status_ != kRunning) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    /// Ends the child at once with SIGKILL, as a phone's system ends an app; nothing runs after.
    void Kill() {
        if (!running()) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        status_ = -1;
    }
    /// The exit code, -1 for a crash or a signal; kills the child when it outlives `limit`.
    int Wait(std::chrono::seconds limit = std::chrono::seconds(120)) {
        if (pid_ <= 0) return -1;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (running()) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                status_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status_;
    }
    /// Asks the child to stop as at the end of a session (it writes its report), then waits.
    int Stop() {
        if (running()) kill(pid_, SIGTERM);
        return Wait(std::chrono::seconds(30));
    }

private:
    static constexpr int kRunning = -1000;
    pid_t pid_ = -1;
    int status_ = kRunning;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Checks `done` every 50 ms until it holds (bounded); false when it never did.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

/// Waits until `file` contains `text` (bounded); false when it never did.
inline bool WaitForText(const std::string& file, const std::string& text, std::chrono::seconds limit) {
    return WaitFor([&] { return ReadFile(file).find(text) != std::string::npos; }, limit);
}

}  // namespace Ruckmoor::Testing
