#pragma once
// A loopback TCP peer whose every byte the test writes by hand: it can stay silent, split a
// response or send two at once. Receives give up after a few seconds instead of hanging.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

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
    ~ScriptedServer() {
        if (peer_ >= 0) ::close(peer_);
        ::close(listener_);
    }
    ScriptedServer(const ScriptedServer&) = delete;

    uint16_t port() const { return port_; }
    /// Takes the next connection waiting in the backlog (false when none within a few seconds).
    bool Accept() {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 5000) != 1) return false;
        if (peer_ >= 0) ::close(peer_);
        peer_ = ::accept(listener_, nullptr, nullptr);
        timeval timeout{5, 0};
        ::setsockopt(peer_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        return peer_ >= 0;
    }
    bool Send(const std::string& bytes) {
        return ::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    /// The next line the client wrote, without its line feed.
    std::optional<std::string> ReadLine() {
        for (;;) {
            const size_t at = pending_.find('\n');
            if (at != std::string::npos) {
                std::string line = pending_.substr(0, at);
                pending_.erase(0, at + 1);
                return line;
            }
            if (!Receive(0)) return std::nullopt;
        }
    }
    /// Everything that has arrived so far, without waiting.
    std::string Drain() {
        while (Receive(MSG_DONTWAIT)) {
        }
        return std::exchange(pending_, {});
    }
    void ClosePeer() {
        if (peer_ >= 0) ::close(peer_);
        peer_ = -1;
    }

private:
    bool Receive(int flags) {
        char chunk[4096];
        const ssize_t n = ::recv(peer_, chunk, sizeof chunk, flags);
        if (n <= 0) return false;
        pending_.append(chunk, static_cast<size_t>(n));
        return true;
    }

    int listener_ = -1, peer_ = -1;
    uint16_t port_ = 0;
    std::string pending_;
};

}  // namespace Pairwell
