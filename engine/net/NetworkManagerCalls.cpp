// Replicated changes and remote calls.
#include "engine/core/Device.h"
#include "engine/net/NetComponent.h"
#include "engine/net/NetworkManager.h"

namespace Engine {

void NetworkManager::PublishValue(NetComponent& component, uint8_t field, const Bytes& delta) {
    const NetworkObject* o = component.networkObject();
    if (!o || !o->IsSpawned()) return;
    ToSyncedClients(Framed(MessageKind::Value, ValueMessage{o->NetworkObjectId(), component.netIndex(), field, RestBytes{delta}}));
}

void NetworkManager::LogOwnershipError() const {
    if (logLevel == NetLogLevel::Developer || logLevel == NetLogLevel::Normal)
        device_.log.Error("Only the owner can invoke a ServerRpc that requires ownership!");
}

void NetworkManager::RefuseOwnership(ClientId sender) {
    ++refusals_.ownership;
    if (logLevel == NetLogLevel::Developer || logLevel == NetLogLevel::Normal)
        refusalLog_.Write(device_.log, LogLevel::Error, "Only the owner can invoke a ServerRpc that requires ownership!", realTime());
    if (sender == kServerClientId) return;
    if (RemoteClient* c = FindClient(sender))
        Penalise(*c, "Refused a call of client " + std::to_string(sender) + " on an object it does not own",
                 "refused calls");
}

void NetworkManager::RaiseCall(RemoteCallBase& call, Bytes args) {
    NetComponent& c = call.owner();
    const NetworkObject* o = c.networkObject();
    if (!o || !o->IsSpawned()) {
        device_.log.Error("A remote call on an object that is not spawned", c.gameObject().name());
        return;
    }
    const CallMessage m{o->NetworkObjectId(), c.netIndex(), call.id(), RestBytes{std::move(args)}};
    if (call.kind() == CallKind::Server) {
        // the host's own calls go through the layer too, so ownership is checked the same way for everyone
        if (call.requiresOwnership() && o->OwnerClientId() != localClientId_) return LogOwnershipError();
        if (IsServer()) {
            Bytes body;
            WireWriter w(body);
            WireWrite(w, m);
            localCalls_.push_back({CallKind::Server, std::move(body)});
        } else {
            ToServer(Framed(MessageKind::Call, m));
        }
        return;
    }
    if (!IsServer()) {
        device_.log.Error("Only the server can invoke a ClientRpc", c.gameObject().name());
        return;
    }
    ToSyncedClients(Framed(MessageKind::Call, m));
    if (IsHost()) {
        Bytes body;
        WireWriter w(body);
        WireWrite(w, m);
        localCalls_.push_back({CallKind::Client, std::move(body)});
    }
}

void NetworkManager::DispatchServerCall(ClientId sender, std::span<const uint8_t> body) {
    const std::string refused = DispatchServerCallChecked(sender, body);
    if (!refused.empty()) WarnOften("Dropped a call: " + refused);
}

std::string NetworkManager::DispatchServerCallChecked(ClientId sender, std::span<const uint8_t> body) {
    CallMessage m;
    if (!DecodeMessage(body, m)) return "malformed call";
    // a client's calls name its own objects or the match's; the scene-load guard covers the
    // objects of a scene it has not reached, so an unknown id is a fault worth a strike
    NetworkObject* o = FindSpawned(m.id);
    if (!o) return "a server call " + std::to_string(m.call) + " names unknown object " + std::to_string(m.id);
    NetComponent* c = o->netComponent(m.component);
    RemoteCallBase* call = c ? c->FindCall(m.call) : nullptr;
    if (!call || call->kind() != CallKind::Server) return "malformed call";
    if (call->requiresOwnership() && o->OwnerClientId() != sender) {
        // a peer can repeat this at will: counted and struck, and the log line is rate-bounded
        RefuseOwnership(sender);
        return {};
    }
    bool ok = true;
    device_.Guarded("ServerRpc " + std::to_string(m.call), &c->gameObject(),
                    [&] { ok = call->Invoke(m.args.bytes, RpcParams{sender}); });
    return ok ? std::string() : "malformed call";
}

bool NetworkManager::DispatchClientCall(std::span<const uint8_t> body) {
    CallMessage m;
    if (!DecodeMessage(body, m)) return false;
    NetworkObject* o = FindSpawned(m.id);
    if (!o) {
        WarnOften("A client call " + std::to_string(m.call) + " names unknown object " + std::to_string(m.id));
        return true;
    }
    NetComponent* c = o->netComponent(m.component);
    RemoteCallBase* call = c ? c->FindCall(m.call) : nullptr;
    if (!call || call->kind() != CallKind::Client) return false;
    bool ok = true;
    device_.Guarded("ClientRpc " + std::to_string(m.call), &c->gameObject(),
                    [&] { ok = call->Invoke(m.args.bytes, RpcParams{kServerClientId}); });
    return ok;
}

}  // namespace Engine
