#include "engine/net/RelayTransport.h"

#include <chrono>

#include <enet/enet.h>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/io/NetworkInterfaces.h"
#include "engine/net/turn/ChannelData.h"
#include "engine/net/turn/DirectPath.h"
#include "engine/net/turn/RelayPeerSockets.h"
#include "engine/net/turn/TurnClient.h"

namespace Engine {

namespace {

constexpr uint32_t kIpUdpHeaderBytes = 28;
constexpr const char* kPasswordSetting = "relay.password";

Turn::StunEndpoint FromEnet(const ENetAddress& a) { return {.address = ENET_NET_TO_HOST_32(a.host), .port = a.port}; }
ENetAddress ToEnet(const Turn::StunEndpoint& e) { return {.host = ENET_HOST_TO_NET_32(e.address), .port = e.port}; }

/// "a.b.c.d", "a.b.c.d:port", "name" or "name:port"; a name is looked up (once, at the start).
std::optional<Turn::StunEndpoint> ResolveRelay(const std::string& text) {
    if (auto e = Turn::ParseEndpoint(text, RelayTransport::kDefaultRelayPort)) return e;
    std::string name = text;
    uint16_t port = RelayTransport::kDefaultRelayPort;
    if (const size_t colon = text.rfind(':'); colon != std::string::npos) {
        const auto withPort = Turn::ParseEndpoint("0.0.0.0" + text.substr(colon), port);
        if (!withPort) return std::nullopt;
        port = withPort->port;
        name = text.substr(0, colon);
    }
    ENetAddress a{};
    if (name.empty() || enet_address_set_host(&a, name.c_str()) != 0) return std::nullopt;
    a.port = port;
    return FromEnet(a);
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

RelayConfig RelayConfigFrom(const Settings& settings) {
    return RelayConfig{.server = settings.GetString("relay.server"),
                       .user = settings.GetString("relay.user"),
                       .password = settings.GetString(kPasswordSetting),
                       .direct = settings.GetBool("relay.direct", true)};
}

RelayTransport::RelayTransport(const Settings& settings)
    : RelayTransport(EnetTransportConfigFrom(settings), settings.GetString("net.advertiseAddress"), RelayConfigFrom(settings)) {}

RelayTransport::RelayTransport(EnetTransportConfig config, std::string address, RelayConfig relay)
    : EnetTransport(std::move(config)), advertiseAddress(std::move(address)), relayClock(WallSeconds), relay_(std::move(relay)) {
    // clients on other machines cannot use a loopback address
    if (advertiseAddress.empty()) advertiseAddress = FirstReachableAddress(AddressFamily::IPv4);
    directMtu_ = this->config().mtu;
}

RelayTransport::~RelayTransport() { Shutdown(false); }

void RelayTransport::MarkSecrets(Settings& settings) { settings.MarkSecret(kPasswordSetting); }

void RelayTransport::SetConnection(std::string address, uint16_t port) {
    config().connectAddress = std::move(address);
    config().connectPort = port;
}

double RelayTransport::RelayNow() const { return relayClock ? relayClock() : WallSeconds(); }

// ---- starts -------------------------------------------------------------------------------------

bool RelayTransport::StartServer() {
    const bool useRelay = relayAllowed_ && relay_.configured();
    if (relayAllowed_ && !relay_.configured() && !noRelayLogged_) {
        noRelayLogged_ = true;
        LogInfo("No relay is configured (relay.server): players behind NAT will not reach this host");
    }
    // the relay's 4-byte ChannelData header fits in the same datagram budget
    config().mtu = useRelay ? directMtu_ - static_cast<uint32_t>(Turn::kChannelDataHeaderSize) : directMtu_;
    if (!EnetTransport::StartServer()) return false;
    if (useRelay && BeginRelay()) return true;
    OnServerPrepared.Invoke(advertiseAddress, boundPort());
    return true;
}

bool RelayTransport::StartClient() {
    if (!relayAllowed_ || !relay_.configured()) {
        config().mtu = directMtu_;
        return EnetTransport::StartClient();
    }
    const auto host = Turn::ParseEndpoint(config().connectAddress, config().connectPort);
    if (!host || config().connectAddress.find(':') != std::string::npos || host->port == 0) {
        OnStartFailed("bad host address " + config().connectAddress);
        return false;
    }
    config().mtu = directMtu_ - static_cast<uint32_t>(Turn::kChannelDataHeaderSize);
    if (!OpenClientHost()) return false;
    hostPeer_ = *host;
    if (BeginRelay()) return true;
    EnetTransport::Shutdown(false);
    return false;
}

bool RelayTransport::BeginRelay() {
    usedRelay_ = false;
    lastPunched_ = false;
    prepared_ = false;
    connectedAt_ = -1;
    const auto server = ResolveRelay(relay_.server);
    if (!server) {
        ReportError(isServer() ? "the relay server '" + relay_.server + "' is no address; hosting without the relay"
                               : "no response received from host " + connectionAddress() + ":" +
                                     std::to_string(connectionPort()) + ": the relay server '" + relay_.server +
                                     "' is no address");
        return false;
    }
    server_ = *server;
    ENetAddress own{};
    enet_socket_get_address(enetHost()->socket, &own);
    const Turn::StunEndpoint owner{.address = 0x7F000001, .port = own.port};
    peers_ = std::make_unique<Turn::RelayPeerSockets>(isServer() ? config().maxPeers : 1, owner);
    turn_ = std::make_unique<Turn::TurnClient>(
        Turn::TurnClientConfig{.server = server_, .user = relay_.user, .password = relay_.password},
        [this](std::span<const uint8_t> d) { SendToRelay(d); });
    // raised inside ENet's receive: acted on once it has returned
    turn_->onAllocated = [this] { allocatedPending_ = true; };
    turn_->onPermitted = [this](uint32_t) { permittedPending_ = true; };
    turn_->onChannelBound = [this](const Turn::StunEndpoint&) { channelBoundPending_ = true; };
    turn_->onFailure = [this](const std::string& text) {
        if (failurePending_.empty()) failurePending_ = text;
    };
    turn_->onDropped = [this](const std::string& why) {
        dropLog_.Write(Log::Current(), LogLevel::Warning, "Relay transport: dropped a datagram from the relay: " + why, RelayNow());
    };
    relayActive_ = true;
    turn_->Allocate(RelayNow());
    return true;
}

// ---- the relay's events -------------------------------------------------------------------------

void RelayTransport::Poll(double realTime, std::vector<TransportEvent>& out) {
    lastRealTime_ = realTime;
    EnetTransport::Poll(realTime, out);
    if (!turn_) return;
    const double now = RelayNow();
    turn_->Tick(now);
    for (auto& [peer, path] : direct_) path->Tick(now);
    // a client tells its host where else it may be reached once the relayed session is up, again
    // now and then until the host has answered with its own
    if (!isServer() && clientConnected() && connectedAt_ < 0) connectedAt_ = realTime;
    if (!isServer() && relay_.direct && clientConnected() && direct_.empty()) {
        if (nextCandidates_ < 0) candidatesLeft_ = 5, nextCandidates_ = now;
        if (candidatesLeft_ > 0 && now >= nextCandidates_) {
            --candidatesLeft_;
            nextCandidates_ = now + 1.0;
            SendCandidates(hostPeer_, 0);
        }
    }
    if (allocatedPending_) {
        allocatedPending_ = false;
        OnAllocated();
    }
    if (permittedPending_) {
        permittedPending_ = false;
        if (isServer() && !prepared_) {
            prepared_ = true;
            usedRelay_ = true;
            const Turn::StunEndpoint& relayed = turn_->relayedAddress();
            LogInfo("Relay transport: hosting on relayed address " + relayed.ToString() + " of relay " + server_.ToString());
            OnServerPrepared.Invoke(relayed.AddressText(), relayed.port);
        }
    }
    if (channelBoundPending_) {
        channelBoundPending_ = false;
        if (!isServer() && turn_->ChannelBound(hostPeer_)) {
            const auto local = peers_->LocalFor(hostPeer_);
            usedRelay_ = true;
            if (!local || !ConnectTo(ToEnet(*local))) failurePending_ = "no local socket for the host's relayed address";
        }
    }
    if (!failurePending_.empty()) {
        const std::string text = std::move(failurePending_);
        failurePending_.clear();
        OnRelayFailure(text, out);
    }
    DrainPeers();
}

void RelayTransport::OnAllocated() {
    const Turn::StunEndpoint& relayed = turn_->relayedAddress();
    lastRelayed_ = relayed.ToString();
    // every player allocates on this relay: its own address is where they all come from
    if (isServer()) turn_->Permit(relayed.address, RelayNow());
    else turn_->BindChannel(hostPeer_, RelayNow());
}

void RelayTransport::OnRelayFailure(const std::string& text, std::vector<TransportEvent>& out) {
    ReportError(text);
    // pairs on a direct path no longer need the relay: they play on, and lose each other only
    // when that path stops answering too
    bool punched = false;
    for (const auto& [peer, path] : direct_) punched |= path->path().has_value();
    if (punched) {
        LogWarning("Relay transport: the relay is lost; the direct path carries on without it");
        return;
    }
    if (isServer()) {
        relayActive_ = false;  // from here on the host takes direct datagrams as without a relay
        usedRelay_ = false;
        if (!prepared_) {
            prepared_ = true;
            LogWarning("Relay transport: hosting without the relay: players behind NAT will not reach this host");
            OnServerPrepared.Invoke(advertiseAddress, boundPort());
        }
        return;
    }
    // a client whose relay is gone has lost its host
    EndClientConnection(DisconnectReason::Timeout, out);
}

bool RelayTransport::OnDatagram(ENetHost* host) {
    if (!relayActive_ || !turn_) return false;
    if (const Turn::StunEndpoint from = FromEnet(host->receivedAddress); from != server_) {
        if (TakeDirect(host, from)) return false;
        if (!Turn::LooksLikeProbe(std::span<const uint8_t>(host->receivedData, host->receivedDataLength)))
            turn_->CountForeignSource();
        return true;
    }
    bytesFromRelay_ += host->receivedDataLength;
    const auto data = turn_->Receive(std::span<const uint8_t>(host->receivedData, host->receivedDataLength), RelayNow());
    if (!data) return true;
    // a client talks to its host only; a host to every player the relay brings
    if (!isServer() && data->peer != hostPeer_) {
        dropLog_.Write(Log::Current(), LogLevel::Warning,
                       "Relay transport: dropped data from " + data->peer.ToString() + ", which is not the host", RelayNow());
        return true;
    }
    if (Turn::LooksLikeCandidates(data->data)) return TakeCandidates(data->peer, data->data);
    const auto local = peers_->LocalFor(data->peer);
    if (!local) {
        dropLog_.Write(Log::Current(), LogLevel::Warning,
                       "Relay transport: no room for another peer; dropped data from " + data->peer.ToString(), RelayNow());
        return true;
    }
    if (isServer() && !turn_->ChannelBound(data->peer)) turn_->BindChannel(data->peer, RelayNow());
    host->receivedData = const_cast<uint8_t*>(data->data.data());  // inside ENet's own receive buffer
    host->receivedDataLength = data->data.size();
    host->receivedAddress = ToEnet(*local);
    return false;
}

// ---- sending --------------------------------------------------------------------------------------

void RelayTransport::SendToRelay(std::span<const uint8_t> datagram) {
    ENetHost* host = enetHost();
    if (!host) return;
    const ENetAddress to = ToEnet(server_);
    ENetBuffer buffer{.data = const_cast<uint8_t*>(datagram.data()), .dataLength = datagram.size()};
    if (enet_socket_send(host->socket, &to, &buffer, 1) < 0) return;
    wireBytesSent_ += datagram.size();
    ++wireDatagramsSent_;
}

void RelayTransport::DrainPeers() {
    if (!peers_ || !turn_) return;
    foreignDrops_ += peers_->Drain([this](const Turn::StunEndpoint& peer, std::span<const uint8_t> datagram) {
        if (auto it = direct_.find(peer); it != direct_.end() && it->second->path()) {
            SendDirect(*it->second->path(), datagram);
            bytesDirectOut_ += datagram.size();
            return;
        }
        if (turn_->state() != Turn::TurnClient::State::Allocated) return;
        wrappedBytes_ += datagram.size();
        ++wrappedDatagrams_;
        turn_->SendTo(peer, datagram);
    });
}

// ---- the direct path ----------------------------------------------------------------------------------

void RelayTransport::SendDirect(const Turn::StunEndpoint& to, std::span<const uint8_t> datagram) {
    ENetHost* host = enetHost();
    if (!host) return;
    const ENetAddress address = ToEnet(to);
    ENetBuffer buffer{.data = const_cast<uint8_t*>(datagram.data()), .dataLength = datagram.size()};
    enet_socket_send(host->socket, &address, &buffer, 1);
}

void RelayTransport::SendCandidates(const Turn::StunEndpoint& peer, uint64_t sessionId) {
    ENetAddress own{};
    if (!enetHost() || enet_socket_get_address(enetHost()->socket, &own) != 0) return;
    Turn::CandidateMessage m{.sessionId = sessionId};
    // where the relay saw this socket (a cone router maps it the same for the peer), then the
    // local addresses (a peer behind the same router)
    if (turn_->mappedAddress().port != 0) m.candidates.push_back(turn_->mappedAddress());
    for (const InterfaceAddress& a : ListInterfaceAddresses()) {
        if (!a.up || a.loopback || a.family != AddressFamily::IPv4 || m.candidates.size() >= Turn::kMaxCandidates) continue;
        if (const auto e = Turn::ParseEndpoint(a.address, own.port); e && *e != m.candidates.front()) m.candidates.push_back(*e);
    }
    turn_->SendTo(peer, Turn::WriteCandidates(m));
}

bool RelayTransport::TakeCandidates(const Turn::StunEndpoint& peer, std::span<const uint8_t> data) {
    const auto m = Turn::ParseCandidates(data);
    if (!m || !relay_.direct) {
        if (!m) dropLog_.Write(Log::Current(), LogLevel::Warning, "Relay transport: malformed candidates from " + peer.ToString(), RelayNow());
        return true;
    }
    if (isServer()) {
        // the host names the pair's session; a repeated message gets the same answer
        auto it = direct_.find(peer);
        uint64_t session = it != direct_.end() ? it->second->sessionId() : 0;
        std::random_device random;
        while (session == 0) session = (uint64_t(random()) << 32) | random();
        Turn::DirectPath& path = it != direct_.end() ? *it->second : AddDirectPath(peer, session);
        SendCandidates(peer, session);
        path.SetRemoteCandidates(m->candidates, RelayNow());
    } else if (peer == hostPeer_ && m->sessionId != 0 && direct_.empty()) {
        AddDirectPath(peer, m->sessionId).SetRemoteCandidates(m->candidates, RelayNow());
    }
    return true;
}

Turn::DirectPath& RelayTransport::AddDirectPath(const Turn::StunEndpoint& peer, uint64_t sessionId) {
    auto path = std::make_unique<Turn::DirectPath>(Turn::DirectPathConfig{}, sessionId,
                                                   [this](const Turn::StunEndpoint& to, std::span<const uint8_t> d) { SendDirect(to, d); });
    path->onSwitched = [this, peer](const Turn::StunEndpoint& at) {
        if (switchedAt_.empty()) relayBytesAtSwitch_ = wireBytesSent_;
        switchedAt_.push_back(lastRealTime_);
        switchedAtGameTime_.push_back(gameClock ? gameClock() : -1);
        LogInfo("Relay transport: " + peer.ToString() + " is reached directly at " + at.ToString());
    };
    path->onFellBack = [this, peer] {
        fellBackAt_.push_back(lastRealTime_);
        fellBackAtGameTime_.push_back(gameClock ? gameClock() : -1);
        LogInfo("Relay transport: the direct path to " + peer.ToString() + " stopped answering; back on the relay");
    };
    return *(direct_[peer] = std::move(path));
}

/// A datagram from a peer's own address: a probe of a pair, or ENet's from an address that passed
/// the probe exchange; anything else is no one's.
bool RelayTransport::TakeDirect(ENetHost* host, const Turn::StunEndpoint& from) {
    const std::span<const uint8_t> data(host->receivedData, host->receivedDataLength);
    if (Turn::LooksLikeProbe(data)) {
        if (const auto probe = Turn::ParseProbe(data))
            for (auto& [peer, path] : direct_)
                if (path->sessionId() == probe->sessionId) path->HandleProbe(*probe, from, RelayNow());
        return false;
    }
    for (auto& [peer, path] : direct_) {
        if (!path->Proven(from)) continue;
        const auto local = peers_->LocalFor(peer);
        if (!local) return false;
        bytesDirectIn_ += data.size();
        host->receivedAddress = ToEnet(*local);
        return true;
    }
    return false;
}

void RelayTransport::Flush() {
    EnetTransport::Flush();
    DrainPeers();
}

void RelayTransport::Shutdown(bool flush) {
    EnetTransport::Shutdown(flush);
    DrainPeers();  // the disconnects ENet queued go out through the relay too
}

void RelayTransport::OnHostClosing() {
    DrainPeers();
    EndRelay();
}

void RelayTransport::EndRelay() {
    if (!turn_) return;
    turn_->Release();
    lastAllocation_ = turn_->StateName();
    droppedBefore_ += turn_->drops().Total();
    turn_.reset();
    peers_.reset();
    relayActive_ = false;
    lastPunched_ = false;
    for (const auto& [peer, path] : direct_) lastPunched_ |= path->path().has_value();
    direct_.clear();
    nextCandidates_ = -1;
    allocatedPending_ = permittedPending_ = channelBoundPending_ = false;
    failurePending_.clear();
}

// ---- what is known of it ----------------------------------------------------------------------------

TransportStats RelayTransport::stats() const {
    TransportStats s = EnetTransport::stats();
    // ENet counted what it handed the peers' sockets; on the wire each went with the relay's
    // header, and the relay's own requests went besides
    const uint64_t control = wireDatagramsSent_ - wrappedDatagrams_;
    s.bytesSent += (wireBytesSent_ - wrappedBytes_) + control * kIpUdpHeaderBytes;
    s.datagramsSent += control;
    return s;
}

RelayStatus RelayTransport::relayStatus() const {
    RelayStatus st;
    st.relayed = usedRelay_;
    st.server = server_.port ? server_.ToString() : relay_.server;
    st.relayedAddress = lastRelayed_;
    st.allocation = turn_ ? turn_->StateName() : lastAllocation_;
    st.bytesToRelay = wireBytesSent_;
    st.bytesFromRelay = bytesFromRelay_;
    st.dropped = droppedBefore_ + (turn_ ? turn_->drops().Total() : 0) + foreignDrops_;
    st.punched = lastPunched_;
    if (!direct_.empty()) {
        st.punched = false;
        for (const auto& [peer, path] : direct_) st.punched |= path->path().has_value();
    }
    st.switchedAt = switchedAt_;
    st.fellBackAt = fellBackAt_;
    st.switchedAtGameTime = switchedAtGameTime_;
    st.fellBackAtGameTime = fellBackAtGameTime_;
    st.bytesDirectOut = bytesDirectOut_;
    st.bytesDirectIn = bytesDirectIn_;
    st.connectedAt = connectedAt_;
    st.bytesToRelayAfterSwitch = switchedAt_.empty() ? 0 : wireBytesSent_ - relayBytesAtSwitch_;
    return st;
}

// ---- errors -----------------------------------------------------------------------------------------

void RelayTransport::OnClientConnectionEnded(DisconnectReason reason, bool wasConnected) {
    switch (reason) {
        case DisconnectReason::BadRequest:
            return ReportError("bad request: the host refused the connection request");
        case DisconnectReason::Timeout:
            if (!wasConnected) return ReportError("no response received from host " + connectionAddress() + ":" + std::to_string(connectionPort()));
            return ReportError("the connection to the host timed out");
        case DisconnectReason::None:
            if (!wasConnected) return ReportError("no response received from host " + connectionAddress() + ":" + std::to_string(connectionPort()));
            return;
        default:
            return;
    }
}

void RelayTransport::OnStartFailed(const std::string& text) { ReportError(text); }

void RelayTransport::ReportError(const std::string& text) {
    LogWarning("Relay transport: " + text);
    if (errorHook) errorHook(text);
}

}  // namespace Engine
