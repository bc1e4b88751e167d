#pragma once
// Starting and waiting for the real executables in process tests, and the settings that keep
// every socket they open on loopback.
#include <spawn.h>
#include <sys/wait.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace Testing {

struct Process {
    pid_t pid = -1;
    int Wait() const {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    /// The exit code once the process has ended; none while it runs.
    std::optional<int> Exited() {
        if (done) return code;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != pid) return std::nullopt;
        done = true;
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return code;
    }
    bool done = false;
    int code = -1;
};

inline Process Start(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Process p;
    if (posix_spawn(&p.pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) p.pid = -1;
    return p;
}

/// Settings that keep every socket of a test run on loopback.
inline std::string LoopbackConfig(const std::string& dir) {
    const std::string file = dir + "loopback.json";
    std::ofstream(file) << R"({"net.listenAddress": "127.0.0.1", "net.advertiseAddress": "127.0.0.1"})";
    return file;
}

/// A UDP port that was free a moment ago.
inline int FreeUdpPort() {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

}  // namespace Testing
