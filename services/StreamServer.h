#pragma once
// A TCP server on one Asio event loop with the guards every service of ours needs against
// clients that hold connections without using them: caps on connections overall and per
// address, an idle time-out, and a time-out for a request that has begun but not ended. What
// the bytes mean is a Session's business (lines, HTTP); one Session per connection.
// Construct (binds), then Run on the thread that owns the loop; Stop may be called from any thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Services {

struct StreamLimits {
    size_t maxConnections = 4096;          ///< further connections are closed at once
    size_t maxConnectionsPerAddress = 64;  ///< further connections from one address are closed at once
    double idleTimeout = 30;               ///< [Units: s] a connection that sends nothing is closed
    double requestTimeout = 10;            ///< [Units: s] a request begun must end within this time
    size_t maxPendingOutput = 1 << 20;     ///< [Units: bytes] reading pauses until a slow reader catches up
};

class StreamServer {
public:
    class Connection;

    /// What one connection's bytes mean. Lives as long as its connection.
    class Session {
    public:
        virtual ~Session() = default;
        /// Bytes arrived; answer with Write, mark partial requests with RequestBegun/RequestEnded.
        virtual void Received(std::string_view bytes) = 0;
        /// The connection is closed (by the peer, by Close, or by a guard).
        virtual void Ended() {}

    protected:
        void Write(std::string_view bytes);
        /// Closes once everything written so far has left.
        void CloseAfterWrite();
        void Close();
        /// A request has begun arriving: from now on it must end within the request time-out.
        void RequestBegun();
        void RequestEnded();
        uint64_t connectionId() const;
        const std::string& remoteAddress() const;

    private:
        friend class Connection;
        Connection* connection_ = nullptr;
    };

    using SessionFactory = std::function<std::unique_ptr<Session>()>;

    /// Binds at once; throws std::system_error when the address or port cannot be used.
    /// @param name  how the log calls this service ("Matchmaker", "Lookup")
    StreamServer(const std::string& bindAddress, uint16_t port, StreamLimits limits, SessionFactory factory,
                 std::string name);
    ~StreamServer();
    StreamServer(const StreamServer&) = delete;

    uint16_t port() const;
    void Run();
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Services
