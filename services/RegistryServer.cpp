#include "services/RegistryServer.h"

#include <chrono>
#include <string_view>

#include "services/HttpServer.h"

namespace Services {

namespace {
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// "/dbhand.asmx" or any "/…/dbhand.asmx", the query aside. Plain text tests rather than a
// regular expression, whose matcher recurses once a character of whatever target a client sends.
bool IsServicePath(std::string_view target) {
    constexpr std::string_view kLeaf = "/dbhand.asmx";
    const std::string_view path = target.substr(0, target.find('?'));
    return path.ends_with(kLeaf) && path.front() == '/' && path.find_first_of("\r\n") == std::string_view::npos;
}
}  // namespace

struct RegistryServer::Impl {
    Impl(const std::string& bindAddress, uint16_t port, RegistryConfig config)
        : service(std::move(config)),
          // longer bodies are refused (413) before they are read
          http(bindAddress, port, [this](const HttpRequest& request) { return Answer(request); },
               HttpLimits{.maxBodyBytes = service.config().maxBodyBytes}, "Registry") {}

    HttpResponse Answer(const HttpRequest& request) {
        if (!IsServicePath(request.target)) return {404, "text/plain", "not found"};
        if (request.method != "POST") return {405, "text/plain", "only POST is served"};
        const RegistryReply reply = service.Handle(request.body, SteadySeconds());
        return {reply.status, "text/xml; charset=utf-8", reply.body};
    }

    RegistryService service;
    HttpServer http;
};

RegistryServer::RegistryServer(const std::string& bindAddress, uint16_t port, RegistryConfig config)
    : impl_(std::make_unique<Impl>(bindAddress, port, std::move(config))) {
    port_ = impl_->http.port();
}

RegistryServer::~RegistryServer() = default;

void RegistryServer::Run() { impl_->http.Run(); }

void RegistryServer::Stop() { impl_->http.Stop(); }

}  // namespace Services
