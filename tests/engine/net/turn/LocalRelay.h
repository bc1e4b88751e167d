#pragma once
// A TURN relay of the test's own on loopback, started as players start theirs (scripts/relay-server.sh
// in the foreground, so the child is coturn itself): a free port, long-term credentials, a relay
// port range of its own and loopback peers allowed (both sides of a test allocate on 127.0.0.1).
// Ready once it has answered a STUN Binding request; killed and its files removed when the fixture
// goes. Where coturn is not installed, ok() is false and error() says so.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/net/turn/StunMessage.h"
#include "tests/FreeLoopbackPort.h"
#include "tests/apps/ChildProcess.h"

namespace Engine::Testing {

class LocalRelay {
public:
    static constexpr const char* kUser = "player";
    static constexpr const char* kPassword = "relay-secret";
    static constexpr const char* kRealm = "ruckmoor.test";

    LocalRelay() {
        dir_ = std::filesystem::temp_directory_path() / ("rk-relay-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(dir_);
        if (system("command -v turnserver >/dev/null 2>&1") != 0) {
            error_ = "turnserver (coturn) is not installed";
            return;
        }
        Start();
    }
    ~LocalRelay() {
        process_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    LocalRelay(const LocalRelay&) = delete;

    bool ok() const { return ready_; }
    const std::string& error() const { return error_; }
    uint16_t port() const { return port_; }
    std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string logFile() const { return (dir_ / "turnserver.log").string(); }
    /// The relay goes away without a word, as a crashed or unplugged server does.
    void Kill() { process_.reset(); }

private:
    void Start() {
        // relay ports of this run only, so parallel tests do not share a range
        const int first = 20000 + (getpid() % 300) * 100 + (counter_ % 4) * 25, last = first + 24;
        do port_ = Ruckmoor::Testing::FreeLoopbackUdpPort();
        while (port_ >= first && port_ <= last);
        process_ = std::make_unique<Ruckmoor::Testing::ChildProcess>(
            std::vector<std::string>{std::string(RUCKMOOR_SOURCE_DIR) + "/scripts/relay-server.sh", "start", "--foreground",
                                     "--listen", "127.0.0.1", "--port", std::to_string(port_), "--min-port",
                                     std::to_string(first), "--max-port", std::to_string(last), "--realm", kRealm,
                                     "--user", kUser, "--password", kPassword, "--dir", dir_.string(), "--",
                                     "--no-rfc5780", "--no-stdout-log"},
            (dir_ / "stderr.txt").string(), (dir_ / "stdout.txt").string());
        if (!process_->started()) {
            error_ = "turnserver could not be started";
            return;
        }
        ready_ = AnswersBinding(std::chrono::seconds(20));
        if (!ready_) error_ = "turnserver did not answer on port " + std::to_string(port_) + " (see " + logFile() + ")";
    }

    /// Sends Binding requests every 100 ms until one is answered (bounded).
    bool AnswersBinding(std::chrono::seconds limit) {
        const int s = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port_);
        Turn::StunWriter w(Turn::StunType(Turn::StunMethod::Binding, Turn::StunClass::Request), Turn::TransactionId{7, 7, 7});
        const auto deadline = std::chrono::steady_clock::now() + limit;
        bool answered = false;
        while (!answered && std::chrono::steady_clock::now() < deadline && process_->running()) {
            sendto(s, w.bytes().data(), w.bytes().size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            pollfd p{s, POLLIN, 0};
            if (poll(&p, 1, 100) == 1) {
                uint8_t buffer[1500];
                answered = recv(s, buffer, sizeof buffer, 0) >= static_cast<ssize_t>(Turn::kStunHeaderSize);
            }
        }
        close(s);
        return answered;
    }

    static inline int counter_ = 0;
    std::filesystem::path dir_;
    std::unique_ptr<Ruckmoor::Testing::ChildProcess> process_;
    uint16_t port_ = 0;
    bool ready_ = false;
    std::string error_;
};

}  // namespace Engine::Testing
