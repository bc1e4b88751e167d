/*
 * Runs one asio name lookup whose handler executes inside Poll, on the thread that asks for the
 * state. Begin clears the old results and starts the resolver, pending polls until the handler has
 * set `done`, and End then hands over the copied addresses or throws.
 */
#include "engine/io/HostLookup.h"

#include <asio.hpp>

#include "engine/io/IoOperation.h"

namespace Engine {

struct HostLookup::Impl {
    asio::io_context io;
    asio::ip::tcp::resolver resolver{io};
    bool begun = false, done = false;
    std::error_code error;
    std::vector<ResolvedAddress> results;

    void Poll() {
        // An io_context that ran out of work stays stopped, and poll would then run nothing until
        // it is restarted.
        io.restart();
        io.poll();
    }
};

HostLookup::HostLookup() : impl_(std::make_shared<Impl>()) {}

HostLookup::~HostLookup() {
    impl_->resolver.cancel();
    impl_->Poll();
}

void HostLookup::Begin(const std::string& host) {
    impl_->begun = true;
    impl_->done = false;
    impl_->results.clear();
    impl_->resolver.async_resolve(host, "", [impl = impl_.get()](std::error_code ec, asio::ip::tcp::resolver::results_type results) {
        impl->error = ec;
        for (const auto& entry : results) {
            const auto address = entry.endpoint().address();
            impl->results.push_back({address.is_v4() ? AddressFamily::IPv4 : AddressFamily::IPv6, address.to_string()});
        }
        impl->done = true;
    });
}

bool HostLookup::pending() {
    impl_->Poll();
    return impl_->begun && !impl_->done;
}

std::vector<ResolvedAddress> HostLookup::End() {
    impl_->Poll();
    // Calling too early is a caller's mistake, hence logic_error and not SocketError. `done` stays
    // set afterwards, so a repeated End gives the same outcome until the next Begin.
    if (!impl_->done) throw std::logic_error("the lookup has not completed");
    impl_->begun = false;
    if (impl_->error) throw SocketError(impl_->error.message(), impl_->error);
    return impl_->results;
}

}  // namespace Engine
