#include "services/RegistryServer.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace Services {

namespace {
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

struct RegistryServer::Impl {
    explicit Impl(RegistryConfig config) : service(std::move(config)) {}
    RegistryService service;
    httplib::Server http;
};

RegistryServer::RegistryServer(const std::string& bindAddress, uint16_t port, RegistryConfig config)
    : impl_(std::make_unique<Impl>(std::move(config))) {
    // longer bodies are refused (413) before they are read
    impl_->http.set_payload_max_length(impl_->service.config().maxBodyBytes);
    impl_->http.set_read_timeout(5, 0);
    impl_->http.set_write_timeout(5, 0);
    impl_->http.Post(R"(/(.*/)?dbhand\.asmx)", [this](const httplib::Request& request, httplib::Response& response) {
        const RegistryReply reply = impl_->service.Handle(request.body, SteadySeconds());
        response.status = reply.status;
        response.set_content(reply.body, "text/xml; charset=utf-8");
    });
    const int bound = port == 0 ? impl_->http.bind_to_any_port(bindAddress)
                                : (impl_->http.bind_to_port(bindAddress, port) ? port : -1);
    if (bound <= 0) throw std::runtime_error("cannot listen on " + bindAddress + ":" + std::to_string(port));
    port_ = static_cast<uint16_t>(bound);
}

RegistryServer::~RegistryServer() { Stop(); }

void RegistryServer::Run() { impl_->http.listen_after_bind(); }

void RegistryServer::Stop() { impl_->http.stop(); }

}  // namespace Services
