#pragma once
// The shipped services executable as a child process of a test, on a free loopback port.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace Services {

struct ServicesProcess {
    explicit ServicesProcess(const char* subcommand, std::vector<std::string> extra = {}) {
        int out[2];
        if (::pipe(out) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            std::vector<std::string> args = {RUCKMOOR_SERVICES, subcommand, "--port", "0", "--bind", "127.0.0.1"};
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(RUCKMOOR_SERVICES, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        stdoutFd = out[0];
    }
    ~ServicesProcess() {
        if (pid > 0 && !reaped) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (stdoutFd >= 0) ::close(stdoutFd);
    }
    /// The port from the "... listening on port N" line, or 0 when none came within 10 s.
    uint16_t ListeningPort() {
        std::string text;
        pollfd readable{stdoutFd, POLLIN, 0};
        while (text.find('\n') == std::string::npos && ::poll(&readable, 1, 10000) == 1) {
            char chunk[256];
            const ssize_t n = ::read(stdoutFd, chunk, sizeof chunk);
            if (n <= 0) break;
            text.append(chunk, static_cast<size_t>(n));
        }
        const size_t at = text.find("listening on port ");
        return at == std::string::npos ? 0 : static_cast<uint16_t>(std::stoi(text.substr(at + 18)));
    }
    /// Sends SIGTERM and returns the exit status (-1 when it did not exit within 10 s).
    int Terminate() {
        const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        ::kill(pid, SIGTERM);
        pollfd done{exited, POLLIN, 0};
        const bool ended = exited >= 0 && ::poll(&done, 1, 10000) == 1;
        if (exited >= 0) ::close(exited);
        int status = 0;
        if (!ended || ::waitpid(pid, &status, 0) != pid) return -1;
        reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t pid = -1;
    int stdoutFd = -1;
    bool reaped = false;
};


/// Lets this process open `wanted` descriptors when the hard limit allows (a fresh machine's
/// soft limit is often 1024). False when it cannot.
inline bool RaiseDescriptorLimit(rlim_t wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur >= wanted) return true;
    if (limit.rlim_max < wanted) return false;
    limit.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

}  // namespace Services
