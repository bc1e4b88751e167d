#include "services/RegistryServer.h"

#include <chrono>
#include <regex>

#include "services/HttpServer.h"

namespace Services {

namespace {
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool IsServicePath(const std::string& target) {
    static const std::regex path(R"(/(.*/)?dbhand\.asmx)");
    return std::regex_match(target.substr(0, target.find('?')), path);
}
}  // namespace

struct RegistryServer::Impl {
    Impl(const std::string& bindAddress, uint16_t port, RegistryConfig config)
        : service(std::move(config)),
          // longer bodies are refused (413) before they are read
          http(bindAddress, port, [this](const HttpRequest& request) { return Answer(request); },
               HttpLimits{.stream = {.idleTimeout = 10, .requestTimeout = 5}, .maxBodyBytes = service.config().maxBodyBytes},
               "Registry") {}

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
