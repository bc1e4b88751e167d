#pragma once
// A small HTTP/1.x server for our services on a StreamServer (one event loop, caps per address
// and overall, idle and request time-outs). One request per connection: the answer says
// "Connection: close". Bodies come with Content-Length only, up to a limit.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "services/HttpRequest.h"
#include "services/StreamServer.h"

namespace Services {

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain";
    std::string body;
};

struct HttpLimits {
    StreamLimits stream{.idleTimeout = 10, .requestTimeout = 5};
    size_t maxHeadBytes = 8 * 1024;   ///< a longer head is answered 431
    size_t maxBodyBytes = 64 * 1024;  ///< a longer body is answered 413
};

class HttpServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    /// Binds at once; throws std::system_error when the address or port cannot be used.
    HttpServer(const std::string& bindAddress, uint16_t port, Handler handler, HttpLimits limits = {},
               std::string name = "HTTP");

    uint16_t port() const { return server_.port(); }
    void Run() { server_.Run(); }
    void Stop() { server_.Stop(); }

private:
    StreamServer server_;
};

}  // namespace Services
