#pragma once
// The address lookup service: answers every HTTP GET with the caller's address as plain text,
// on an HttpServer (time-outs and connection caps against clients that hold connections).
#include <cstdint>
#include <memory>
#include <string>

#include "services/StreamServer.h"

namespace Services {

class LookupServer {
public:
    /// Binds at once; throws std::system_error when it cannot. Port 0 picks a free one.
    LookupServer(const std::string& bindAddress, uint16_t port,
                 StreamLimits limits = StreamLimits{.idleTimeout = 10, .requestTimeout = 5});
    ~LookupServer();
    LookupServer(const LookupServer&) = delete;

    uint16_t port() const { return port_; }
    /// Serves until Stop.
    void Run();
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    uint16_t port_ = 0;
};

}  // namespace Services
