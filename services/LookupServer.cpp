#include "services/LookupServer.h"

#include "services/HttpServer.h"

namespace Services {

namespace {
HttpResponse Answer(const HttpRequest& request) {
    if (request.method != "GET") return {405, "text/plain", "only GET is served"};
    return {200, "text/plain", request.remoteAddress};
}
}  // namespace

struct LookupServer::Impl {
    Impl(const std::string& bindAddress, uint16_t port, StreamLimits limits)
        : http(bindAddress, port, Answer, HttpLimits{.stream = limits}, "Lookup") {}
    HttpServer http;
};

LookupServer::LookupServer(const std::string& bindAddress, uint16_t port, StreamLimits limits)
    : impl_(std::make_unique<Impl>(bindAddress, port, limits)) {
    port_ = impl_->http.port();
}

LookupServer::~LookupServer() = default;

void LookupServer::Run() { impl_->http.Run(); }

void LookupServer::Stop() { impl_->http.Stop(); }

}  // namespace Services
