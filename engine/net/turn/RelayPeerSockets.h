#pragma once
// The shim between ENet and the relay: each peer reached through the relay (its relayed address)
// gets a loopback socket of its own, whose address ENet knows the peer by. What ENet sends to that
// address lands in the socket and is read back here, to leave wrapped for the relay; what the relay
// delivers from the peer is handed to ENet as if it came from that address. So ENet's peers stay
// put while the path under them is the relay's.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/net/turn/StunEndpoint.h"

namespace Engine::Turn {

class RelayPeerSockets {
public:
    /// @param limit  peers at most (more are refused)
    /// @param owner  the ENet socket's own loopback address: the only sender the sockets take
    RelayPeerSockets(size_t limit, StunEndpoint owner);
    ~RelayPeerSockets();
    RelayPeerSockets(const RelayPeerSockets&) = delete;
    RelayPeerSockets& operator=(const RelayPeerSockets&) = delete;

    /// The loopback address standing for `peer`, made on first use; none when the limit is
    /// reached or no socket can be opened.
    std::optional<StunEndpoint> LocalFor(const StunEndpoint& peer);
    /// The peer a loopback address stands for.
    std::optional<StunEndpoint> PeerAt(const StunEndpoint& local) const;
    /// Reads everything ENet has sent to the peers' addresses and hands each datagram on.
    /// @return datagrams dropped for coming from another sender
    uint64_t Drain(const std::function<void(const StunEndpoint& peer, std::span<const uint8_t> datagram)>& send);
    size_t size() const { return slots_.size(); }

private:
    struct Slot {
        int socket = -1;
        StunEndpoint peer;
        StunEndpoint local;
    };
    size_t limit_;
    StunEndpoint owner_;
    std::vector<Slot> slots_;
    std::unordered_map<StunEndpoint, size_t, StunEndpointHash> byPeer_;
    std::unordered_map<StunEndpoint, size_t, StunEndpointHash> byLocal_;
};

}  // namespace Engine::Turn
