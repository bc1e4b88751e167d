#include "engine/net/turn/RelayPeerSockets.h"

#include <enet/enet.h>

namespace Engine::Turn {

namespace {
constexpr uint32_t kLoopback = 0x7F000001;
constexpr size_t kDatagramRoom = 2048;  // above any datagram ENet builds
constexpr int kReceiveBuffer = 512 * 1024;  // a late joiner's burst of spawns, read once a frame

StunEndpoint FromEnet(const ENetAddress& a) { return {.address = ENET_NET_TO_HOST_32(a.host), .port = a.port}; }
}  // namespace

RelayPeerSockets::RelayPeerSockets(size_t limit, StunEndpoint owner) : limit_(limit), owner_(owner) {}

RelayPeerSockets::~RelayPeerSockets() {
    for (const Slot& s : slots_) enet_socket_destroy(s.socket);
}

std::optional<StunEndpoint> RelayPeerSockets::LocalFor(const StunEndpoint& peer) {
    if (auto it = byPeer_.find(peer); it != byPeer_.end()) return slots_[it->second].local;
    if (slots_.size() >= limit_) return std::nullopt;
    const ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (socket == ENET_SOCKET_NULL) return std::nullopt;
    ENetAddress bindTo{.host = ENET_HOST_TO_NET_32(kLoopback), .port = 0};
    ENetAddress bound{};
    if (enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1) != 0 || enet_socket_bind(socket, &bindTo) != 0 ||
        enet_socket_get_address(socket, &bound) != 0) {
        enet_socket_destroy(socket);
        return std::nullopt;
    }
    enet_socket_set_option(socket, ENET_SOCKOPT_RCVBUF, kReceiveBuffer);
    const Slot slot{.socket = socket, .peer = peer, .local = FromEnet(bound)};
    byPeer_[peer] = slots_.size();
    byLocal_[slot.local] = slots_.size();
    slots_.push_back(slot);
    return slot.local;
}

std::optional<StunEndpoint> RelayPeerSockets::PeerAt(const StunEndpoint& local) const {
    auto it = byLocal_.find(local);
    if (it == byLocal_.end()) return std::nullopt;
    return slots_[it->second].peer;
}

uint64_t RelayPeerSockets::Drain(const std::function<void(const StunEndpoint&, std::span<const uint8_t>)>& send) {
    uint64_t foreign = 0;
    uint8_t data[kDatagramRoom];
    for (const Slot& s : slots_) {
        for (;;) {
            ENetBuffer buffer{.data = data, .dataLength = sizeof data};
            ENetAddress from{};
            const int n = enet_socket_receive(s.socket, &from, &buffer, 1);
            if (n <= 0) break;  // nothing more (or a datagram too large for any of ours)
            // only our own ENet socket may send through the relay: nobody else on this machine
            if (FromEnet(from) != owner_) {
                ++foreign;
                continue;
            }
            send(s.peer, std::span<const uint8_t>(data, static_cast<size_t>(n)));
        }
    }
    return foreign;
}

}  // namespace Engine::Turn
