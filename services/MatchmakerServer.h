#pragma once
// The reference matchmaking server on TCP: line framing on a StreamServer (one event loop, caps
// per address and overall, idle and line time-outs), MatchmakerService for the requests.
// Construct (binds), then Run on the thread that owns the loop; Stop may be called from any thread.
#include <cstdint>
#include <memory>
#include <string>

#include "services/MatchmakerService.h"

namespace Services {

class MatchmakerServer {
public:
    /// Binds at once; throws std::system_error when the address or port cannot be used.
    /// @param port  0 picks a free port (see port())
    MatchmakerServer(const std::string& bindAddress, uint16_t port, MatchmakerLimits limits = {});
    ~MatchmakerServer();
    MatchmakerServer(const MatchmakerServer&) = delete;

    uint16_t port() const;
    /// Serves until Stop.
    void Run();
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Services
