// Transform states: the owners' states out, the server's relay, the receivers' interpolation.
#include <algorithm>
#include <cmath>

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
        if (fromClient && t->ownerPoseCheck) {
            const std::string refusal = t->ownerPoseCheck->Refusal(t->newestPose(), t->PoseWith(s));
            if (!refusal.empty()) {
                RefusePose(sender, *t, refusal);
                continue;  // neither taken nor relayed: every device keeps the last good pose
            }
        }
        t->ReceiveState(s, now);
        if (fromClient) {
            auto [it, fresh] = pendingStates_.try_emplace(s.objectId, PendingState{sender, s});
            if (!fresh) MergeTransformState(it->second.state, s);
        }
    }
}

void NetworkManager::RefusePose(ClientId owner, NetworkTransform& t, const std::string& why) {
    ++refusals_.poses;
    RemoteClient* c = FindClient(owner);
    // the states the owner sent before the correction reached it are refused too: one
    // correction (and one strike) per round trip, not per state
    if (!c || realTime() - t.lastCorrection < kCorrectionInterval) return;
    t.lastCorrection = realTime();
    ++refusals_.corrections;
    const OwnerPose pose = t.newestPose();
    AppendMessage(c->outgoing, MessageKind::PoseCorrection,
                  PoseCorrectionMessage{t.NetworkObjectId(), pose.position, pose.rotation, pose.scale});
    Penalise(*c, "Refused a pose of client " + std::to_string(owner) + ": " + why, "refused poses");
}

bool NetworkManager::ReceivePoseCorrection(const PoseCorrectionMessage& m) {
    const float length = glm::length(glm::vec4(m.rotation.x, m.rotation.y, m.rotation.z, m.rotation.w));
    const bool finite = std::isfinite(m.position.x) && std::isfinite(m.position.y) && std::isfinite(m.position.z) &&
                        std::isfinite(m.scale.x) && std::isfinite(m.scale.y) && std::isfinite(m.scale.z);
    if (!finite || !std::isfinite(length) || length < 0.5f || length > 1.5f) return false;
    NetworkObject* o = FindSpawned(m.id);
    NetworkTransform* t = o ? o->gameObject().GetComponent<NetworkTransform>() : nullptr;
    if (!t) return true;  // despawned meanwhile
    ++refusals_.correctedHere;
    t->ReceiveCorrection({m.position, glm::normalize(m.rotation), m.scale});
    return true;
}

void NetworkManager::ApplyInterpolation() {
    const double now = realTime();
    for (NetworkTransform* t : transforms_)
        if (!t->IsAuthority()) t->ApplyInterpolated(now);
}

}  // namespace Engine
