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

void NetworkManager::SendTransforms() {
    const double now = realTime();
    std::vector<RelayedState> states;
    states.swap(relayed_);
    for (NetworkTransform* t : transforms_) {
        if (!t->IsAuthority()) continue;
        if (auto s = t->TakeState(now)) {
            Bytes entry;
            WireWriter w(entry);
            WriteTransformState(w, *s);
            states.push_back({t->OwnerClientId(), std::move(entry)});
        }
    }
    if (states.empty()) return;
    if (!IsServer()) {
        std::vector<const Bytes*> entries;
        for (const auto& s : states) entries.push_back(&s.entry);
        SendTransformBatch(0, entries);
        return;
    }
    for (const auto& c : clients_) {
        if (!c.welcomed || c.gone || c.syncedScene != sceneSequence_) continue;
        std::vector<const Bytes*> entries;
        for (const auto& s : states)
            if (s.owner != c.id) entries.push_back(&s.entry);  // the owner knows its own pose
        SendTransformBatch(c.peer, entries);
    }
}

void NetworkManager::SendTransformBatch(PeerId peer, const std::vector<const Bytes*>& entries) {
    const size_t limit = transport_->unreliablePayloadLimit();
    Bytes packet;
    auto flush = [&] {
        if (packet.size() > 1) transport_->Send(peer, Channel::Unreliable, packet);
        packet.assign(1, static_cast<uint8_t>(MessageKind::TransformStates));
    };
    packet.assign(1, static_cast<uint8_t>(MessageKind::TransformStates));
    for (const Bytes* e : entries) {
        if (packet.size() + e->size() > limit) flush();
        packet.insert(packet.end(), e->begin(), e->end());
    }
    flush();
}

void NetworkManager::ReceiveTransforms(ClientId sender, std::span<const uint8_t> data) {
    WireReader r(data);
    uint8_t kind = 0;
    const bool fromClient = IsServer();
    auto malformed = [&](const char* what) {
        if (!fromClient) {
            device_.log.Warning(std::string("Dropped transform states from the server: ") + what);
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
        if (fromClient && o->OwnerClientId() != sender) {
            malformed("transform state for an object the client does not own");
            continue;
        }
        if (t->IsAuthority()) continue;
        t->ReceiveState(s, now);
        if (fromClient) {
            Bytes entry;
            WireWriter w(entry);
            WriteTransformState(w, s);
            relayed_.push_back({sender, std::move(entry)});
        }
    }
}

void NetworkManager::ApplyInterpolation() {
    const double now = realTime();
    for (NetworkTransform* t : transforms_)
        if (!t->IsAuthority()) t->ApplyInterpolated(now);
}

}  // namespace Engine
