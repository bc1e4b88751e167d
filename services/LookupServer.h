#pragma once
// The address lookup service: answers every HTTP GET with the caller's address as plain text,
// on an HttpServer (time-outs and connection caps against clients that hold connections).
#include <cstdint>
#include <string>

#include "services/HttpServer.h"

namespace Services {

class LookupServer : public HttpServer {
public:
    /// Binds at once; throws std::system_error when it cannot. Port 0 picks a free one.
    LookupServer(const std::string& bindAddress, uint16_t port,
                 StreamLimits limits = HttpLimits{}.stream);
};

}  // namespace Services
