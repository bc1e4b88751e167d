#include "engine/net/EnetTransport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <enet/enet.h>
#include <enet/time.h>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace Engine {

namespace {

constexpr uint32_t kIpUdpHeaderBytes = 28;
/// What a transport sends its own socket to mark the end of what has arrived (see Poll).
/// magic "RKEA", then the uint32 number of the Poll that sent it (little-endian)
constexpr uint8_t kEndMarkerMagic[] = {'R', 'K', 'E', 'A'};
constexpr size_t kEndMarkerSize = 8;

void InitialiseEnetOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (enet_initialize() != 0) throw std::runtime_error("ENet failed to initialise");
        std::atexit(enet_deinitialize);
    });
}

// ENet's host has no user pointer; the intercept finds its transport here (main thread only).
std::unordered_map<ENetHost*, EnetTransport*>& TransportsByHost() {
    static std::unordered_map<ENetHost*, EnetTransport*> transports;
    return transports;
}

PeerId PeerIdOf(ENetPeer* peer) { return static_cast<PeerId>(reinterpret_cast<uintptr_t>(peer->data)); }

bool ResolveAddress(const std::string& text, uint16_t port, ENetAddress& out) {
    out.port = port;
    if (text.empty() || text == "0.0.0.0") {
        out.host = ENET_HOST_ANY;
        return true;
    }
    return enet_address_set_host_ip(&out, text.c_str()) == 0;
}

// Acknowledgements a Poll finds still queued (the session let a frame with nothing to send go by
// without a Flush) are kept out of ENet's service call, whose first pass would send them in
// datagrams of their own; they go back in front of the new ones and leave with the next Flush.
class HeldAcknowledgements {
public:
    explicit HeldAcknowledgements(ENetHost* host) {
        for (size_t i = 0; i < host->peerCount; ++i) {
            ENetPeer& peer = host->peers[i];
            ENetList& queued = peer.acknowledgements;
            // those of a connection's start or end go at once: the other side waits for them
            if (peer.state != ENET_PEER_STATE_CONNECTED || enet_list_empty(&queued)) continue;
            Held& h = *held_.emplace_back(std::make_unique<Held>(Held{i, peer.connectID, {}}));
            enet_list_clear(&h.list);
            enet_list_move(enet_list_end(&h.list), enet_list_begin(&queued), enet_list_previous(enet_list_end(&queued)));
        }
    }
    /// Back into their peers' queues; freed when the host or the connection ended meanwhile.
    void Restore(ENetHost* host) {
        for (auto& h : held_) {
            ENetPeer* peer = host ? &host->peers[h->peer] : nullptr;
            const bool alive = peer && peer->connectID == h->connectID && peer->state != ENET_PEER_STATE_DISCONNECTED &&
                               peer->state != ENET_PEER_STATE_ZOMBIE;
            if (alive) {
                enet_list_move(enet_list_begin(&peer->acknowledgements), enet_list_begin(&h->list),
                               enet_list_previous(enet_list_end(&h->list)));
            } else {
                while (!enet_list_empty(&h->list)) enet_free(enet_list_remove(enet_list_begin(&h->list)));
            }
        }
        held_.clear();
    }

private:
    struct Held {
        size_t peer;
        enet_uint32 connectID;
        ENetList list;  // ENet's nodes point at it: it never moves
    };
    std::vector<std::unique_ptr<Held>> held_;
};

}  // namespace

EnetTransportConfig EnetTransportConfigFrom(const Settings& settings) {
    EnetTransportConfig c;
    c.listenAddress = settings.GetString("net.listenAddress", c.listenAddress);
    c.listenPort = static_cast<uint16_t>(settings.GetInt("net.port", c.listenPort));
    c.connectAddress = settings.GetString("net.connectAddress", c.connectAddress);
    c.connectPort = static_cast<uint16_t>(settings.GetInt("net.connectPort", c.connectPort));
    c.connectTimeout = settings.GetDouble("net.connectTimeout", c.connectTimeout);
    return c;
}

EnetTransport::EnetTransport(EnetTransportConfig config) : config_(std::move(config)) { InitialiseEnetOnce(); }

EnetTransport::~EnetTransport() { CloseNow(); }

bool EnetTransport::StartServer() {
    if (closing_) CloseNow();
    if (host_) return false;
    ENetAddress address{};
    if (!ResolveAddress(config_.listenAddress, config_.listenPort, address)) {
        OnStartFailed("bad listen address " + config_.listenAddress);
        return false;
    }
    host_ = enet_host_create(&address, config_.maxPeers, kChannelCount, 0, 0);
    if (!host_) {
        OnStartFailed("cannot listen on " + config_.listenAddress + ":" + std::to_string(config_.listenPort));
        return false;
    }
    isServer_ = true;
    host_->mtu = config_.mtu;
    host_->maximumPacketSize = config_.maxPacketSize;
    host_->intercept = &EnetTransport::Intercept;
    TransportsByHost()[host_] = this;
    PrepareEndMarker();
    return true;
}

bool EnetTransport::StartClient() {
    if (closing_) CloseNow();
    if (host_) return false;
    ENetAddress address{};
    if (!ResolveAddress(config_.connectAddress, config_.connectPort, address) || address.host == ENET_HOST_ANY) {
        OnStartFailed("bad host address " + config_.connectAddress);
        return false;
    }
    return OpenClientHost() && ConnectTo(address);
}

bool EnetTransport::OpenClientHost() {
    if (closing_) CloseNow();
    if (host_) return false;
    host_ = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    if (!host_) {
        OnStartFailed("cannot open a socket");
        return false;
    }
    isServer_ = false;
    host_->mtu = config_.mtu;
    host_->maximumPacketSize = config_.maxPacketSize;
    host_->intercept = &EnetTransport::Intercept;
    TransportsByHost()[host_] = this;
    PrepareEndMarker();
    server_ = nullptr;
    connected_ = false;
    connectStarted_ = -1;
    return true;
}

bool EnetTransport::ConnectTo(const ENetAddress& address) {
    if (!host_ || isServer_ || server_) return false;
    server_ = enet_host_connect(host_, &address, kChannelCount, config_.handshakeData);
    if (!server_) {
        DestroyHost();
        OnStartFailed("cannot start a connection");
        return false;
    }
    server_->data = nullptr;
    return true;
}

// The default throttle reads jittery round trips (loopback at frame pace) as congestion and then
// drops unreliable packets (transform states) at random; ours never lowers the throttle.
// The datagram size is capped here too: the connect handshake leaves the server's peer at
// ENet's default of 1400 bytes whatever the hosts were created with.
void EnetTransport::ConfigurePeer(ENetPeer* peer) {
    peer->mtu = std::min<enet_uint32>(peer->mtu, config_.mtu);
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
    peer->packetThrottle = ENET_PEER_PACKET_THROTTLE_SCALE;
    // On a lossy link ENet's own time-outs end a live peer (a reliable packet lost a few times in
    // a row) and take seconds to notice a dead one. The session judges silence itself, from the
    // keep-alives sent here four times a second; ENet retries at most four round trips apart and
    // gives up only on a packet unanswered for half a minute.
    enet_peer_timeout(peer, 4, 30000, 30000);
    enet_peer_ping_interval(peer, 250);
}

void EnetTransport::Poll(double realTime, std::vector<TransportEvent>& out) {
    if (!host_) return;
    if (closing_) return PollClosing(realTime);
    if (!isServer_ && connected_ && abandoned_) {
        abandoned_ = false;
        if (server_) enet_peer_reset(server_);
        EndClientConnection(DisconnectReason::Timeout, out);
        return;
    }
    if (!isServer_ && !connected_) {
        if (connectStarted_ < 0) connectStarted_ = realTime;
        if (realTime - connectStarted_ > config_.connectTimeout) {
            if (server_) enet_peer_reset(server_);
            EndClientConnection(DisconnectReason::Timeout, out);
            return;
        }
    }
    // ENet acknowledges what it receives in the same call, in datagrams of their own. Reading up to
    // a marker this transport sent its own socket ends that call before its sending pass, so the
    // acknowledgements wait in their peers' queues and leave with the frame's data in Flush.
    HeldAcknowledgements held(host_);
    SendEndMarker();
    ENetEvent ev;
    while (host_ && NextEvent(ev)) {
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT:
                ConfigurePeer(ev.peer);
                if (isServer_) {
                    if (ev.data != config_.handshakeData) {
                        enet_peer_disconnect(ev.peer, static_cast<uint32_t>(DisconnectReason::BadRequest));
                        break;
                    }
                    const PeerId id = nextPeer_++;
                    ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
                    peers_[id] = ev.peer;
                    out.push_back({.kind = TransportEvent::Kind::Connected, .peer = id});
                } else {
                    connected_ = true;
                    out.push_back({.kind = TransportEvent::Kind::Connected, .peer = 0});
                }
                break;
            case ENET_EVENT_TYPE_DISCONNECT: {
                const auto reason = static_cast<DisconnectReason>(ev.data);
                if (isServer_) {
                    const PeerId id = PeerIdOf(ev.peer);
                    if (id != 0 && peers_.erase(id))
                        out.push_back({.kind = TransportEvent::Kind::Disconnected, .peer = id, .reason = reason});
                } else {
                    EndClientConnection(reason, out);
                }
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                TransportEvent e{.kind = TransportEvent::Kind::Data,
                                 .peer = isServer_ ? PeerIdOf(ev.peer) : 0,
                                 .channel = ev.channelID == 1 ? Channel::Unreliable : Channel::Reliable};
                e.data.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
                enet_packet_destroy(ev.packet);
                if (!isServer_ || e.peer != 0) out.push_back(std::move(e));
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
    held.Restore(host_);
}

bool EnetTransport::NextEvent(ENetEvent& ev) {
    if (enet_host_check_events(host_, &ev) > 0) return true;  // read already, not yet handed out
    if (endMarkerSeen_ || enet_host_service(host_, &ev, 0) <= 0) return false;
    return !endMarkerSeen_ || NextEvent(ev);  // the marker's own event is none: take what came before it
}

void EnetTransport::EndClientConnection(DisconnectReason reason, std::vector<TransportEvent>& out) {
    const bool wasConnected = connected_;
    out.push_back({.kind = TransportEvent::Kind::Disconnected, .peer = 0, .reason = reason});
    server_ = nullptr;
    connected_ = false;
    DestroyHost();
    OnClientConnectionEnded(reason, wasConnected);
}

void EnetTransport::Send(PeerId peer, Channel channel, std::span<const uint8_t> data) {
    if (!host_) return;
    ENetPeer* target = nullptr;
    if (isServer_) {
        auto it = peers_.find(peer);
        if (it != peers_.end()) target = it->second;
    } else if (connected_) {
        target = server_;
    }
    if (!target) return;
    const enet_uint32 flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(data.data(), data.size(), flags);
    if (enet_peer_send(target, static_cast<uint8_t>(channel), packet) != 0) enet_packet_destroy(packet);
}

void EnetTransport::Flush() {
    if (host_) enet_host_flush(host_);
}

void EnetTransport::DisconnectPeer(PeerId peer, DisconnectReason reason) {
    if (!host_ || !isServer_) return;
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    // a peer refused for what it sent (or did not send) gets its slot taken back at once: it
    // need not acknowledge anything, so a peer that stopped answering cannot keep the slot
    const bool refused = reason == DisconnectReason::BadRequest || reason == DisconnectReason::Malformed ||
                         reason == DisconnectReason::Timeout;
    if (refused) enet_peer_disconnect_now(it->second, static_cast<uint32_t>(reason));
    else enet_peer_disconnect_later(it->second, static_cast<uint32_t>(reason));
    it->second->data = nullptr;  // no disconnect event for a peer we dropped ourselves
    peers_.erase(it);
}

void EnetTransport::Shutdown(bool flush) {
    if (!host_ || closing_) return;
    if (!flush) return CloseNow();
    // the disconnect waits until the peers have acknowledged what is queued, so nothing sent
    // last is lost to it
    const auto reason = static_cast<uint32_t>(DisconnectReason::Shutdown);
    if (isServer_) {
        for (auto& [id, peer] : peers_) enet_peer_disconnect_later(peer, reason);
    } else if (server_) {
        enet_peer_disconnect_later(server_, reason);
    }
    enet_host_flush(host_);
    peers_.clear();
    server_ = nullptr;
    connected_ = false;
    closing_ = true;
    closeDeadline_ = -1;
}

void EnetTransport::PollClosing(double realTime) {
    if (closeDeadline_ < 0) closeDeadline_ = realTime + config_.closeTimeout;
    ENetEvent ev;
    while (enet_host_service(host_, &ev, 0) > 0)
        if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
    if (host_->connectedPeers == 0 || realTime >= closeDeadline_) CloseNow();
}

void EnetTransport::CloseNow() {
    if (!host_) return;
    const auto reason = static_cast<uint32_t>(DisconnectReason::Shutdown);
    for (size_t i = 0; i < host_->peerCount; ++i) {
        ENetPeer* peer = &host_->peers[i];
        if (peer->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(peer, reason);
    }
    peers_.clear();
    server_ = nullptr;
    connected_ = false;
    closing_ = false;
    DestroyHost();
}

void EnetTransport::DestroyHost() {
    if (!host_) return;
    OnHostClosing();
    closedStats_ = EnetTransport::stats();
    TransportsByHost().erase(host_);
    enet_host_destroy(host_);
    host_ = nullptr;
}

uint16_t EnetTransport::boundPort() const { return host_ ? host_->address.port : 0; }

TransportStats EnetTransport::stats() const {
    if (!host_) return closedStats_;
    TransportStats s = closedStats_;
    s.bytesSent += host_->totalSentData + uint64_t(host_->totalSentPackets) * kIpUdpHeaderBytes;
    // the end markers never left this machine: they are no traffic
    const uint64_t received = host_->totalReceivedPackets - markersReceived_;
    s.bytesReceived += host_->totalReceivedData - markersReceived_ * kEndMarkerSize + received * kIpUdpHeaderBytes;
    s.datagramsSent += host_->totalSentPackets;
    s.datagramsReceived += received;
    s.largestDatagramReceived = std::max(s.largestDatagramReceived, largestDatagram_);
    return s;
}

// room for the ENet protocol header and the unreliable command around the payload
size_t EnetTransport::unreliablePayloadLimit() const { return config_.mtu - 32; }

std::optional<double> EnetTransport::SecondsSinceHeard(PeerId peer) const {
    if (!isServer_) {
        if (!host_ || !server_ || !connected_ || peer != 0) return std::nullopt;
        return ENET_TIME_DIFFERENCE(enet_time_get(), server_->lastReceiveTime) / 1000.0;
    }
    auto it = peers_.find(peer);
    if (!host_ || it == peers_.end()) return std::nullopt;
    return ENET_TIME_DIFFERENCE(enet_time_get(), it->second->lastReceiveTime) / 1000.0;
}

void EnetTransport::AdvanceClock(uint32_t milliseconds) { enet_time_set(enet_time_get() + milliseconds); }

int EnetTransport::Intercept(ENetHost* host, ENetEvent* event) {
    auto& transports = TransportsByHost();
    auto it = transports.find(host);
    if (it == transports.end()) return 0;
    EnetTransport& t = *it->second;
    if (t.IsEndMarker(host->receivedData, host->receivedDataLength, host->receivedAddress)) {
        ++t.markersReceived_;
        uint32_t number = 0;
        for (size_t i = 0; i < 4; ++i) number |= uint32_t(host->receivedData[4 + i]) << (8 * i);
        // a marker left from an earlier Poll is skipped; this Poll's ends the reading
        if (number != t.markerNumber_ || t.closing_ || !event) return 1;
        t.endMarkerSeen_ = true;
        event->type = ENET_EVENT_TYPE_RECEIVE;  // any event ends ENet's service call here
        event->peer = nullptr;
        event->packet = nullptr;
        return 1;
    }
    t.largestDatagram_ = std::max(t.largestDatagram_, static_cast<uint32_t>(host->receivedDataLength));
    return t.OnDatagram(host) ? 1 : 0;
}

void EnetTransport::PrepareEndMarker() {
    markerTo_.reset();
    markersReceived_ = 0;
    ENetAddress own{};
    // a client's socket gets its port on its first send; the marker needs it before
    if (!isServer_) {
        ENetAddress any{ENET_HOST_ANY, 0};
        enet_socket_bind(host_->socket, &any);
    }
    if (enet_socket_get_address(host_->socket, &own) != 0 || own.port == 0) return;
    if (own.host == ENET_HOST_ANY && enet_address_set_host_ip(&own, "127.0.0.1") != 0) return;
    markerTo_ = std::make_unique<ENetAddress>(own);
}

bool EnetTransport::IsEndMarker(const uint8_t* data, size_t size, const ENetAddress& from) const {
    return markerTo_ && size == kEndMarkerSize && from.port == markerTo_->port && from.host == markerTo_->host &&
           std::memcmp(data, kEndMarkerMagic, sizeof kEndMarkerMagic) == 0;
}

void EnetTransport::SendEndMarker() {
    endMarkerSeen_ = false;
    // a server nobody is connected to has nothing to acknowledge: it reads what came (connection
    // requests) without a datagram to itself every frame
    if (!markerTo_ || (isServer_ && host_->connectedPeers == 0)) return;
    ++markerNumber_;
    uint8_t marker[kEndMarkerSize];
    std::memcpy(marker, kEndMarkerMagic, sizeof kEndMarkerMagic);
    for (size_t i = 0; i < 4; ++i) marker[4 + i] = static_cast<uint8_t>(markerNumber_ >> (8 * i));
    ENetBuffer buffer{};
    buffer.data = marker;
    buffer.dataLength = sizeof marker;
    enet_socket_send(host_->socket, markerTo_.get(), &buffer, 1);
}

}  // namespace Engine
