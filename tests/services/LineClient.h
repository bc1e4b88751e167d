#pragma once
// A plain blocking TCP client for tests of the servers (receives give up after a few seconds).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tests/LineSocket.h"

namespace Services {

class LineClient {
public:
    /// @param from  the loopback address to connect from (127.0.0.0/8), or none for any
    explicit LineClient(uint16_t port, const char* from = nullptr) {
        socket_.Adopt(::socket(AF_INET, SOCK_STREAM, 0));
        const int fd = socket_.fd();
        if (from) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, from, &local.sin_addr);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    LineClient(const LineClient&) = delete;

    bool connected() const { return connected_; }
    void Close() { socket_.Close(); }
    bool Send(const std::string& bytes) { return socket_.Send(bytes); }
    /// The next line without its line feed; none when the peer closed or nothing came in time.
    std::optional<std::string> ReadLine() { return socket_.ReadLine(); }
    std::optional<std::string> Ask(const std::string& line) {
        if (!Send(line + "\n")) return std::nullopt;
        return ReadLine();
    }
    /// Everything until the peer closes; none when nothing ended it in time.
    std::optional<std::string> ReadToClose() { return socket_.ReadToClose(); }
    /// True when the peer closed the connection (within the receive time-out), whatever came first.
    bool ClosedByPeer() { return ReadToClose().has_value(); }

private:
    Ruckmoor::Testing::LineSocket socket_;
    bool connected_ = false;
};

}  // namespace Services
