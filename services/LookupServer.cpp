#include "services/LookupServer.h"

#include <httplib.h>
#include <stdexcept>

namespace Services {

struct LookupServer::Impl {
    httplib::Server http;
};

LookupServer::LookupServer(const std::string& bindAddress, uint16_t port) : impl_(std::make_unique<Impl>()) {
    impl_->http.Get(R"(/.*)", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.remote_addr, "text/plain");
    });
    const int bound = port == 0 ? impl_->http.bind_to_any_port(bindAddress)
                                : (impl_->http.bind_to_port(bindAddress, port) ? port : -1);
    if (bound <= 0) throw std::runtime_error("cannot listen on " + bindAddress + ":" + std::to_string(port));
    port_ = static_cast<uint16_t>(bound);
}

LookupServer::~LookupServer() { Stop(); }

void LookupServer::Run() { impl_->http.listen_after_bind(); }

void LookupServer::Stop() { impl_->http.stop(); }

}  // namespace Services
