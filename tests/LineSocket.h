#pragma once
// One end of a loopback TCP connection as tests speak it: whole writes, lines read back without
// their line feed. Every receive gives up after a few seconds, so a peer that fails to answer
// fails the test instead of hanging it.
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>

namespace Ruckmoor::Testing {

class LineSocket {
public:
    LineSocket() = default;
    ~LineSocket() { Close(); }
    LineSocket(const LineSocket&) = delete;
    LineSocket& operator=(const LineSocket&) = delete;

    /// Takes over a socket (closing the one held before) and gives its receives the time-out.
    void Adopt(int fd) {
        Close();
        fd_ = fd;
        timeval timeout{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    int fd() const { return fd_; }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        pending_.clear();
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
            if (Receive(0) <= 0) return std::nullopt;
        }
    }
    /// Everything that has arrived so far, without waiting.
    std::string Drain() {
        while (Receive(MSG_DONTWAIT) > 0) {
        }
        return std::exchange(pending_, {});
    }
    /// Everything until the peer closes; none when nothing ended it in time.
    std::optional<std::string> ReadToClose() {
        for (;;) {
            const ssize_t n = Receive(0);
            if (n == 0) return std::exchange(pending_, {});
            if (n < 0) return std::nullopt;
        }
    }

private:
    ssize_t Receive(int flags) {
        char chunk[4096];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, flags);
        if (n > 0) pending_.append(chunk, static_cast<size_t>(n));
        return n;
    }

    int fd_ = -1;
    std::string pending_;
};

}  // namespace Ruckmoor::Testing
