#pragma once
// A plain blocking TCP client for tests of the servers: every receive gives up after a few
// seconds, so a server that fails to answer fails the test instead of hanging it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace Services {

class LineClient {
public:
    /// @param from  the loopback address to connect from (127.0.0.0/8), or none for any
    explicit LineClient(uint16_t port, const char* from = nullptr) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval timeout{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        if (from) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, from, &local.sin_addr);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~LineClient() { Close(); }
    LineClient(const LineClient&) = delete;

    bool connected() const { return connected_; }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool Send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    /// The next line without its line feed; none when the peer closed or nothing came in time.
    std::optional<std::string> ReadLine() {
        for (;;) {
            const size_t at = pending_.find('\n');
            if (at != std::string::npos) {
                std::string line = pending_.substr(0, at);
                pending_.erase(0, at + 1);
                return line;
            }
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return std::nullopt;
            pending_.append(chunk, static_cast<size_t>(n));
        }
    }
    std::optional<std::string> Ask(const std::string& line) {
        if (!Send(line + "\n")) return std::nullopt;
        return ReadLine();
    }
    /// Everything until the peer closes; none when nothing ended it in time.
    std::optional<std::string> ReadToClose() {
        for (;;) {
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n == 0) return std::exchange(pending_, {});
            if (n < 0) return std::nullopt;
            pending_.append(chunk, static_cast<size_t>(n));
        }
    }
    /// True when the peer closed the connection (within the receive time-out), whatever came first.
    bool ClosedByPeer() { return ReadToClose().has_value(); }

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string pending_;
};

}  // namespace Services
