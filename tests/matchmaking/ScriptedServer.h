#pragma once
// A loopback TCP peer whose every byte the test writes by hand: it can stay silent, split a
// response or send two at once.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tests/LineSocket.h"

namespace Pairwell {

class ScriptedServer {
public:
    ScriptedServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~ScriptedServer() { ::close(listener_); }
    ScriptedServer(const ScriptedServer&) = delete;

    uint16_t port() const { return port_; }
    /// Takes the next connection waiting in the backlog (false when none within a few seconds).
    bool Accept() {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 5000) != 1) return false;
        peer_.Adopt(::accept(listener_, nullptr, nullptr));
        return peer_.fd() >= 0;
    }
    bool Send(const std::string& bytes) { return peer_.Send(bytes); }
    /// The next line the client wrote, without its line feed.
    std::optional<std::string> ReadLine() { return peer_.ReadLine(); }
    /// Everything that has arrived so far, without waiting.
    std::string Drain() { return peer_.Drain(); }
    void ClosePeer() { peer_.Close(); }

private:
    int listener_ = -1;
    Ruckmoor::Testing::LineSocket peer_;
    uint16_t port_ = 0;
};

}  // namespace Pairwell
