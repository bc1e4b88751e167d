#pragma once
// The reference backup host registry on HTTP: POST of a SOAP request to a path ending in
// "dbhand.asmx", answered by RegistryService, on an HttpServer (time-outs and connection caps).
// Construct (binds), then Run on the thread that serves; Stop may be called from any thread.
#include <cstdint>
#include <memory>
#include <string>

#include "services/RegistryService.h"

namespace Services {

class RegistryServer {
public:
    /// Binds at once; throws std::system_error when it cannot. Port 0 picks a free one.
    RegistryServer(const std::string& bindAddress, uint16_t port, RegistryConfig config = {});
    ~RegistryServer();
    RegistryServer(const RegistryServer&) = delete;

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
