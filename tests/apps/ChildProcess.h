#pragma once
// A child process for process tests: started with its output in files, waited for with a bound,
// and killed when the test lets go of it, whatever happened.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Ruckmoor::Testing {

class ChildProcess {
public:
    /// Runs `args` (args[0] is the executable) with standard output and error in `logBase`.out/.err.
    ChildProcess(std::vector<std::string> args, const std::string& logBase) : out_(logBase + ".out"), err_(logBase + ".err") {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~ChildProcess() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    /// The exit status, or -1 when the process did not end within `seconds`.
    int Wait(double seconds) {
        const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
        pollfd done{exited, POLLIN, 0};
        const bool ended = exited >= 0 && ::poll(&done, 1, static_cast<int>(seconds * 1000)) == 1;
        if (exited >= 0) ::close(exited);
        int status = 0;
        if (!ended || ::waitpid(pid_, &status, 0) != pid_) return -1;
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    /// SIGTERM, then the exit status as Wait gives it.
    int Terminate(double seconds) {
        ::kill(pid_, SIGTERM);
        return Wait(seconds);
    }
    std::string Output() const { return Read(out_); }
    std::string Errors() const { return Read(err_); }

private:
    static std::string Read(const std::string& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::string out_, err_;
};

/// Polls `done` every 50 ms for at most `seconds`.
template <class Done>
bool WaitFor(Done done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace Ruckmoor::Testing
