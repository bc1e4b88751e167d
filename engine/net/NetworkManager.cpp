// The session: start, stop, connection events and the receive/send phases.
#include "engine/net/NetworkManager.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Device.h"
#include "engine/net/EnetTransport.h"
#include "engine/net/NetworkTransform.h"

namespace Engine {

namespace {
constexpr size_t kReliablePacketLimit = 16 * 1024;
/// [Units: s of real time] longest that the transport's acknowledgements wait for a frame that
/// sends something. Transform states leave at half the game's frame rate, so acknowledgements
/// that wait a frame for them cost no datagram of their own; a device that sends nothing still
/// lets them go this often. A frame or two of delay is well inside what the sender's round-trip
/// estimate (and so its resend time-out) allows for.
constexpr double kAcknowledgementHold = 0.03;
}  // namespace

NetworkManager::NetworkManager(Device& device) : device_(device) {}

NetworkManager::~NetworkManager() {
    if (!transport_) return;
    // a host that goes before its shutdown has finished (the program ends) still tells its
    // clients first
    if (IsServer() && !discardOnShutdown_) {
        if (!shutdownRequested_) SayGoodbye();
        for (auto& c : clients_)
            if (c.welcomed && !c.gone && !c.outgoing.empty()) transport_->Send(c.peer, Channel::Reliable, c.outgoing);
        transport_->Flush();
    }
    transport_->Shutdown(false);
}

NetworkManager* NetworkManager::Current() {
    Device* d = Device::TryCurrent();
    return d ? d->FindService<NetworkManager>() : nullptr;
}

void NetworkManager::SetTransport(std::unique_ptr<Transport> transport) {
    if (IsListening()) {
        device_.log.Error("The transport cannot change while a session runs");
        return;
    }
    transport_ = std::move(transport);
}

double NetworkManager::realTime() const { return device_.time.realtimeSinceStartup; }

// ---- start and stop ---------------------------------------------------------------------------

bool NetworkManager::StartServer() { return StartServerCommon(Role::Server); }
bool NetworkManager::StartHost() { return StartServerCommon(Role::Host); }

bool NetworkManager::StartServerCommon(Role role) {
    if (IsListening()) {
        device_.log.Error("A network session is already running");
        return false;
    }
    if (!transport_) transport_ = std::make_unique<EnetTransport>(EnetTransportConfigFrom(device_.settings));
    if (!transport_->StartServer()) {
        device_.log.Error("The server could not start");
        OnTransportFailure.Invoke();
        return false;
    }
    role_ = role;
    localClientId_ = kServerClientId;
    nextClientId_ = 1;
    sceneName_.clear();
    sceneSequence_ = 0;
    // objects already placed in the running scene are networked from the start
    CollectSceneObjects();
    SendSceneObjectsSpawn();
    OnServerStarted.Invoke();
    if (role == Role::Host) OnClientConnected.Invoke(kServerClientId);
    return true;
}

bool NetworkManager::StartClient() {
    if (IsListening()) {
        device_.log.Error("A network session is already running");
        return false;
    }
    if (!transport_) transport_ = std::make_unique<EnetTransport>(EnetTransportConfigFrom(device_.settings));
    if (!transport_->StartClient()) {
        device_.log.Error("The client could not start");
        OnTransportFailure.Invoke();
        return false;
    }
    role_ = Role::Client;
    welcomed_ = false;
    hostSaidGoodbye_ = false;
    heardFromServerAt_.reset();
    localClientId_ = kServerClientId;
    return true;
}

void NetworkManager::Shutdown(bool discardMessageQueue) {
    if (!IsListening()) return;
    if (IsServer() && !shutdownRequested_ && !discardMessageQueue) SayGoodbye();
    shutdownRequested_ = true;
    discardOnShutdown_ = discardOnShutdown_ || discardMessageQueue;
}

void NetworkManager::ShutdownBeforeExit(double limitSeconds) {
    if (IsListening()) {
        Shutdown();
        Send();  // the queued messages and the goodbye leave, then the transport starts closing
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (transport_ && transport_->closing() && std::chrono::steady_clock::now() < deadline) {
        events_.clear();
        transport_->Poll(realTime(), events_);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void NetworkManager::SayGoodbye() {
    for (auto& c : clients_)
        if (c.welcomed && !c.gone) AppendMessage(c.outgoing, MessageKind::Goodbye, GoodbyeMessage{});
}

void NetworkManager::ReceiveGoodbye(const GoodbyeMessage&) {
    hostSaidGoodbye_ = true;
    device_.log.Info("The host has left the session");
    // as when the connection ends: the handlers see the session as it was, then it ends
    OnClientDisconnected.Invoke(kServerClientId);
    transport_->Shutdown(false);
    ResetSession();
}

void NetworkManager::FinishShutdown() {
    transport_->Shutdown(!discardOnShutdown_);
    ResetSession();
}

void NetworkManager::ResetSession() {
    std::vector<NetworkObject*> objects = SpawnedObjects();
    role_ = Role::None;  // despawn hooks see a session that has ended
    for (NetworkObject* o : objects) {
        const bool sceneObject = o->IsSceneObject();
        FinishDespawn(*o, false);
        if (!sceneObject) DestroyInstance(*o);
    }
    spawned_.clear();
    playerObjects_.clear();
    clients_.clear();
    localCalls_.clear();
    pendingStates_.clear();
    instanceBaselines_.clear();
    toServer_.clear();
    sceneLoadPending_.reset();
    welcomed_ = false;
    localClientId_ = kServerClientId;
    shutdownRequested_ = false;
    discardOnShutdown_ = false;
}

bool NetworkManager::IsConnectedClient() const { return role_ == Role::Host || (role_ == Role::Client && welcomed_); }

std::vector<ClientId> NetworkManager::ConnectedClientIds() const {
    std::vector<ClientId> ids;
    if (!IsServer()) return ids;
    if (IsHost()) ids.push_back(kServerClientId);
    for (const auto& c : clients_)
        if (c.welcomed && !c.gone) ids.push_back(c.id);
    return ids;
}

std::optional<double> NetworkManager::SecondsSinceHeardFrom(ClientId client) const {
    if (!IsServer() || !transport_) return std::nullopt;
    for (const auto& c : clients_)
        if (c.welcomed && !c.gone && c.id == client) return transport_->SecondsSinceHeard(c.peer);
    return std::nullopt;
}

std::optional<double> NetworkManager::SecondsSinceWelcomed(ClientId client) const {
    if (!IsServer()) return std::nullopt;
    for (const auto& c : clients_)
        if (c.welcomed && !c.gone && c.id == client) return realTime() - c.welcomedAt;
    return std::nullopt;
}

const Bytes* NetworkManager::ConnectionDataOf(ClientId client) const {
    if (IsHost() && client == kServerClientId) return &connectionData;
    for (const auto& c : clients_)
        if (c.welcomed && !c.gone && c.id == client) return &c.connectionData;
    return nullptr;
}

void NetworkManager::DisconnectClient(ClientId client) {
    if (!IsServer()) {
        device_.log.Error("Only the server can disconnect a client");
        return;
    }
    RemoteClient* c = FindClient(client);
    if (!c) return;
    transport_->DisconnectPeer(c->peer, DisconnectReason::Kicked);
    c->gone = true;
    ClientLeft(client);
}

NetworkManager::RemoteClient* NetworkManager::FindClient(ClientId id) {
    for (auto& c : clients_)
        if (c.welcomed && !c.gone && c.id == id) return &c;
    return nullptr;
}

NetworkManager::RemoteClient* NetworkManager::FindClientByPeer(PeerId peer) {
    for (auto& c : clients_)
        if (!c.gone && c.peer == peer) return &c;
    return nullptr;
}

// ---- frame phases ---------------------------------------------------------------------------------

void NetworkManager::Receive() {
    if (!IsListening()) {
        if (transport_ && transport_->closing()) {
            events_.clear();
            transport_->Poll(realTime(), events_);  // the last packets still leave
        }
        return;
    }
    events_.clear();
    transport_->Poll(realTime(), events_);
    for (auto& e : events_) {
        if (!IsListening()) break;
        device_.Guarded("Network event", nullptr, [&] { HandleTransportEvent(e); });
        std::erase_if(clients_, [](const RemoteClient& c) { return c.gone; });
    }
    // after the poll: what waited in the socket while this device stalled counts as heard
    if (IsServer()) {
        DropSilentPeers();
        DropUnadmittedClients();
    } else {
        WatchHostSilence();
    }
    // the host's own calls, raised since the last receive, take the same dispatch as remote ones
    std::vector<LocalCall> calls;
    calls.swap(localCalls_);
    for (const LocalCall& call : calls) {
        if (!IsListening()) break;
        device_.Guarded("Remote call", nullptr, [&] {
            if (call.kind == CallKind::Server) DispatchServerCall(kServerClientId, call.message);
            else DispatchClientCall(call.message);
        });
    }
    ApplyInterpolation();
}

void NetworkManager::Send() {
    if (!IsListening()) return;
    if (shutdownRequested_ && discardOnShutdown_) {
        FinishShutdown();
        return;
    }
    bool queued = SendTransforms();
    if (IsServer()) {
        for (auto& c : clients_) {
            // a late joiner's spawns can outgrow one packet; ENet fragments each to the datagram size
            for (auto packet : SplitBatch(c.outgoing, kReliablePacketLimit)) transport_->Send(c.peer, Channel::Reliable, packet);
            queued |= !c.outgoing.empty();
            c.outgoing.clear();
        }
    } else {
        for (auto packet : SplitBatch(toServer_, kReliablePacketLimit)) transport_->Send(0, Channel::Reliable, packet);
        queued |= !toServer_.empty();
        toServer_.clear();
    }
    // a frame that sends nothing leaves the acknowledgements of what arrived to the next one that does
    if (queued || realTime() - lastFlush_ >= kAcknowledgementHold) {
        transport_->Flush();
        lastFlush_ = realTime();
    }
    if (shutdownRequested_) FinishShutdown();
}

// ---- transport events -----------------------------------------------------------------------------

void NetworkManager::HandleTransportEvent(TransportEvent& e) {
    using Kind = TransportEvent::Kind;
    if (e.kind == Kind::Failure) {
        device_.log.Error("Transport failure: " + e.text);
        OnTransportFailure.Invoke();
        return;
    }
    if (IsServer()) {
        if (e.kind == Kind::Connected) {
            clients_.push_back(RemoteClient{.peer = e.peer, .connectedAt = realTime()});
            return;
        }
        RemoteClient* c = FindClientByPeer(e.peer);
        if (!c) return;
        if (e.kind == Kind::Disconnected) {
            c->gone = true;
            if (c->welcomed) ClientLeft(c->id);
        } else {
            HandleServerData(*c, e);
        }
        return;
    }
    if (e.kind == Kind::Connected) {
        ToServer(Framed(MessageKind::Hello, HelloMessage{.payload = connectionData}));
    } else if (e.kind == Kind::Disconnected) {
        // handlers still see the session as it was (welcomed or not, its objects), then it ends
        OnClientDisconnected.Invoke(kServerClientId);
        ResetSession();
    } else {
        heardFromServerAt_ = realTime();
        HandleClientData(e);
    }
}

std::optional<double> NetworkManager::SecondsSinceHeardFromServer() const {
    if (!heardFromServerAt_) return std::nullopt;
    return realTime() - *heardFromServerAt_;
}

void NetworkManager::ClientLeft(ClientId client) {
    // the leaver's player object goes with it; what else it owned stays, owned by the server
    if (NetworkObject* player = PlayerObjectOf(client)) Despawn(*player, true);
    for (NetworkObject* o : SpawnedObjects())
        if (o->OwnerClientId() == client) ChangeOwnership(*o, kServerClientId);
    OnClientDisconnected.Invoke(client);
}

void NetworkManager::DropSilentPeers() {
    for (auto& c : clients_) {
        if (!c.welcomed || c.gone) continue;
        const std::optional<double> silent = transport_->SecondsSinceHeard(c.peer);
        if (!silent || *silent < clientSilenceTimeout) continue;
        WarnOften("Disconnecting client " + std::to_string(c.id) + ": nothing heard from it for " +
                  std::to_string(static_cast<int>(*silent)) + " s");
        transport_->DisconnectPeer(c.peer, DisconnectReason::Timeout);
        c.gone = true;
        ClientLeft(c.id);
    }
    for (auto& c : clients_) {
        if (c.welcomed || c.gone || realTime() - c.connectedAt <= helloTimeout) continue;
        WarnOften("Refused a connection: no hello within " + std::to_string(static_cast<int>(helloTimeout)) + " s");
        transport_->DisconnectPeer(c.peer, DisconnectReason::Timeout);
        c.gone = true;
    }
    std::erase_if(clients_, [](const RemoteClient& c) { return c.gone; });
}

void NetworkManager::WatchHostSilence() {
    if (role_ != Role::Client || !welcomed_ || !transport_) return;
    const std::optional<double> silent = transport_->SecondsSinceHeard(0);
    if (!silent || *silent < hostSilenceTimeout) return;
    device_.log.Warning("Lost the host: nothing heard from it for " + std::to_string(static_cast<int>(*silent)) + " s");
    // the transport ends the connection as a time-out: its disconnect event ends the session
    transport_->AbandonServer();
}

void NetworkManager::DropUnadmittedClients() {
    if (!admissionTimeout) return;
    for (auto& c : clients_) {
        if (!c.welcomed || c.gone || PlayerObjectOf(c.id) || realTime() - c.welcomedAt <= *admissionTimeout) continue;
        ++refusals_.unadmitted;
        WarnOften("Disconnecting client " + std::to_string(c.id) + ": not admitted within " +
                  std::to_string(static_cast<int>(*admissionTimeout)) + " s of its welcome");
        transport_->DisconnectPeer(c.peer, DisconnectReason::Timeout);
        c.gone = true;
        ClientLeft(c.id);
    }
    std::erase_if(clients_, [](const RemoteClient& c) { return c.gone; });
}

void NetworkManager::WarnOften(const std::string& text) { warnings_.Write(device_.log, LogLevel::Warning, text, realTime()); }

void NetworkManager::Strike(RemoteClient& client, const std::string& what) {
    ++refusals_.malformed;
    Penalise(client, "Dropped a message from client " + std::to_string(client.id) + ": " + what, "malformed messages");
}

void NetworkManager::Penalise(RemoteClient& client, const std::string& line, const char* offence) {
    WarnOften(line);
    if (++client.strikes < malformedLimit || client.gone) return;
    device_.log.Warning("Disconnecting client " + std::to_string(client.id) + " for " + offence);
    transport_->DisconnectPeer(client.peer, DisconnectReason::Malformed);
    client.gone = true;
    if (client.welcomed) ClientLeft(client.id);
}

void NetworkManager::HandleServerData(RemoteClient& client, const TransportEvent& e) {
    if (e.channel == Channel::Unreliable) {
        if (client.welcomed && client.syncedScene == sceneSequence_) ReceiveTransforms(client.id, e.data);
        return;
    }
    const bool framed = ForEachMessage(e.data, [&](MessageKind kind, std::span<const uint8_t> body) {
        if (!client.gone && IsListening()) HandleServerMessage(client, kind, body);
    });
    if (!framed && !client.gone) Strike(client, "broken message frame");
}

void NetworkManager::HandleServerMessage(RemoteClient& client, MessageKind kind, std::span<const uint8_t> body) {
    if (!client.welcomed) {
        HelloMessage hello;
        if (kind != MessageKind::Hello || !DecodeMessage(body, hello) || hello.magic != kProtocolMagic ||
            hello.version != kProtocolVersion) {
            WarnOften("Refused a connection: bad request");
            transport_->DisconnectPeer(client.peer, DisconnectReason::BadRequest);
            client.gone = true;
            return;
        }
        client.welcomed = true;
        client.id = nextClientId_++;
        client.connectionData = std::move(hello.payload);
        client.welcomedAt = realTime();
        AppendMessage(client.outgoing, MessageKind::Welcome, WelcomeMessage{client.id});
        AppendMessage(client.outgoing, MessageKind::LoadScene, LoadSceneMessage{sceneName_, sceneSequence_});
        OnClientConnected.Invoke(client.id);
        return;
    }
    switch (kind) {
        case MessageKind::SceneLoaded: {
            SceneLoadedMessage m;
            if (!DecodeMessage(body, m)) return Strike(client, "malformed scene acknowledgement");
            if (m.sequence == sceneSequence_ && client.syncedScene != sceneSequence_) SyncClient(client);
            return;
        }
        case MessageKind::Call: {
            if (client.syncedScene != sceneSequence_) return;  // it still loads: its calls name old objects
            const std::string refused = DispatchServerCallChecked(client.id, body);
            if (!refused.empty()) Strike(client, refused);
            return;
        }
        default:
            return Strike(client, "unexpected message kind " + std::to_string(static_cast<int>(kind)));
    }
}

void NetworkManager::HandleClientData(const TransportEvent& e) {
    const auto tally = [&](MessageKind kind, size_t bytes) {
        // kinds this build does not know are counted at 0, which no message uses
        const auto k = static_cast<size_t>(kind) < received_.bytes.size() ? static_cast<size_t>(kind) : 0;
        ++received_.messages[k];
        received_.bytes[k] += bytes;
    };
    if (e.channel == Channel::Unreliable) {
        tally(MessageKind::TransformStates, e.data.size());
        if (welcomed_) ReceiveTransforms(kServerClientId, e.data);
        return;
    }
    const bool framed = ForEachMessage(e.data, [&](MessageKind kind, std::span<const uint8_t> body) {
        tally(kind, FrameHeadSize(body.size()) + body.size());
        if (IsListening()) HandleClientMessage(kind, body);
    });
    if (!framed) WarnOften("Dropped a broken message frame from the server");
}

void NetworkManager::HandleClientMessage(MessageKind kind, std::span<const uint8_t> body) {
    bool ok = false;
    switch (kind) {
        case MessageKind::Welcome: {
            WelcomeMessage m;
            if ((ok = DecodeMessage(body, m) && !welcomed_)) {
                welcomed_ = true;
                localClientId_ = m.clientId;
                OnClientConnected.Invoke(m.clientId);
            }
            break;
        }
        case MessageKind::LoadScene: {
            LoadSceneMessage m;
            if ((ok = DecodeMessage(body, m))) ReceiveLoadScene(m);
            break;
        }
        case MessageKind::Spawn: {
            SpawnMessage m;
            if ((ok = DecodeMessage(body, m))) ok = ReceiveSpawn(m);
            break;
        }
        case MessageKind::SpawnInstance: {
            SpawnInstanceMessage m;
            if ((ok = DecodeMessage(body, m))) ok = ReceiveSpawnInstance(m);
            break;
        }
        case MessageKind::Despawn: {
            DespawnMessage m;
            if ((ok = DecodeMessage(body, m))) ReceiveDespawn(m);
            break;
        }
        case MessageKind::Value: {
            ValueMessage m;
            if ((ok = DecodeMessage(body, m))) ok = ReceiveValue(m);
            break;
        }
        case MessageKind::Ownership: {
            OwnershipMessage m;
            if ((ok = DecodeMessage(body, m))) ReceiveOwnership(m);
            break;
        }
        case MessageKind::Call:
            ok = DispatchClientCall(body);
            break;
        case MessageKind::PoseCorrection: {
            PoseCorrectionMessage m;
            if ((ok = DecodeMessage(body, m))) ok = ReceivePoseCorrection(m);
            break;
        }
        case MessageKind::Goodbye: {
            GoodbyeMessage m;
            if ((ok = DecodeMessage(body, m) && m.reason == static_cast<uint8_t>(GoodbyeReason::Left))) ReceiveGoodbye(m);
            break;
        }
        default:
            break;
    }
    if (!ok) WarnOften("Dropped a malformed message (kind " + std::to_string(static_cast<int>(kind)) + ") from the server");
}

void NetworkManager::ToServer(const Bytes& framed) {
    if (framed.empty()) device_.log.Error("A message to the server is too large to send");
    toServer_.insert(toServer_.end(), framed.begin(), framed.end());
}

void NetworkManager::ToSyncedClients(const Bytes& framed, ClientId except) {
    if (framed.empty()) {
        device_.log.Error("A message to the clients is too large to send");
        return;
    }
    for (auto& c : clients_)
        if (c.welcomed && !c.gone && c.syncedScene == sceneSequence_ && c.id != except)
            c.outgoing.insert(c.outgoing.end(), framed.begin(), framed.end());
}

}  // namespace Engine
