// Transform states: the owners' states out, the server's relay, the receivers' interpolation.
#include <algorithm>

#include "engine/core/Device.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkTransform.h"

namespace Engine {

void NetworkManager::Register(NetworkTransform& t) {
    if (std::find(transforms_.begin(), transforms_.end(), &t) == transforms_.end()) transforms_.push_back(&t);
}

void NetworkManager::Unregister(NetworkTransform& t) { std::erase(transforms_, &t); }

bool NetworkManager::SendTransforms() {
    const double now = realTime();
    std::vector<TransformState> own;
    for (NetworkTransform* t : transforms_)
        if (t->IsAuthority())
            if (auto s = t->TakeState(now)) own.push_back(*s);
    if (!IsServer()) {
        std::vector<const TransformState*> states;
        for (const auto& s : own) states.push_back(&s);
        if (!states.empty()) SendTransformBatch(0, states);
        return !states.empty();
    }
    for (const auto& s : own) {
        auto [it, fresh] = pendingStates_.try_emplace(s.objectId, PendingState{kServerClientId, s});
        if (!fresh) MergeTransformState(it->second.state, s);
    }
    if (pendingStates_.empty() || now - lastStateTick_ < 1.0 / std::max(stateTickRate, 0.001f) - 1e-6) return false;
    lastStateTick_ = now;
    bool sent = false;
    for (const auto& c : clients_) {
        if (!c.welcomed || c.gone || c.syncedScene != sceneSequence_) continue;
        std::vector<const TransformState*> states;
        for (const auto& [id, p] : pendingStates_)
            if (p.owner != c.id) states.push_back(&p.state);  // the owner knows its own pose
        if (!states.empty()) SendTransformBatch(c.peer, states), sent = true;
    }
    pendingStates_.clear();
    return sent;
}

void NetworkManager::SendTransformBatch(PeerId peer, const std::vector<const TransformState*>& states) {
    const size_t limit = transport_->unreliablePayloadLimit();
    Bytes packet;
    auto flush = [&] {
        if (packet.size() > 1) transport_->Send(peer, Channel::Unreliable, packet);
        packet.assign(1, static_cast<uint8_t>(MessageKind::TransformStates));
    };
    packet.assign(1, static_cast<uint8_t>(MessageKind::TransformStates));
    Bytes entry;
    for (const TransformState* s : states) {
        entry.clear();
        WireWriter w(entry);
        WriteTransformState(w, *s);
        if (packet.size() + entry.size() > limit) flush();
        packet.insert(packet.end(), entry.begin(), entry.end());
    }
    flush();
}

void NetworkManager::ReceiveTransforms(ClientId sender, std::span<const uint8_t> data) {
    WireReader r(data);
    uint8_t kind = 0;
    const bool fromClient = IsServer();
    auto malformed = [&](const char* what) {
        if (!fromClient) {
            WarnOften(std::string("Dropped transform states from the server: ") + what);
        } else if (RemoteClient* c = FindClient(sender)) {
            Strike(*c, what);
        }
    };
    if (!r.Le(kind) || kind != static_cast<uint8_t>(MessageKind::TransformStates)) return malformed("not a transform batch");
    const double now = realTime();
    while (!r.atEnd()) {
        TransformState s;
        if (!ReadTransformState(r, s)) return malformed("malformed transform state");
        NetworkObject* o = FindSpawned(s.objectId);
        NetworkTransform* t = o ? o->gameObject().GetComponent<NetworkTransform>() : nullptr;
        if (!t) continue;  // despawned meanwhile: states are unreliable anyway
        // not the owner: dropped without a strike, the owner may have changed a moment ago
        if (fromClient && o->OwnerClientId() != sender) continue;
        if (t->IsAuthority()) continue;
        t->ReceiveState(s, now);
        if (fromClient) {
            auto [it, fresh] = pendingStates_.try_emplace(s.objectId, PendingState{sender, s});
            if (!fresh) MergeTransformState(it->second.state, s);
        }
    }
}

void NetworkManager::ApplyInterpolation() {
    const double now = realTime();
    for (NetworkTransform* t : transforms_)
        if (!t->IsAuthority()) t->ApplyInterpolated(now);
}

}  // namespace Engine
