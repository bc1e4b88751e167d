#pragma once
// An asynchronous host name lookup, looked at once per frame (every query polls first).
#include <memory>
#include <string>
#include <vector>

#include "engine/io/NetworkInterfaces.h"

namespace Engine {

struct ResolvedAddress {
    AddressFamily family;
    std::string address;  ///< canonical text form
};

class HostLookup {
public:
    HostLookup();
    ~HostLookup();
    HostLookup(const HostLookup&) = delete;

    /// Begins looking up every address of `host`; an address in text form resolves to itself.
    void Begin(const std::string& host);
    bool pending();
    /// The addresses in the resolver's order; throws SocketError when the lookup failed.
    std::vector<ResolvedAddress> End();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace Engine
