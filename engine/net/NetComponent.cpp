/*
 * Answers a component's network questions by asking its NetworkObject or its device's
 * NetworkManager, with a fallback value when that is absent. Object questions go through the
 * pointer cached by networkObject(), while session questions look the manager up on every call.
 */
#include "engine/net/NetComponent.h"

#include "engine/core/Device.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/RemoteCall.h"

namespace Engine {

NetworkObject* NetComponent::networkObject() const {
    // Only a successful search is remembered; after a null result the next call searches again.
    if (!object_) object_ = gameObject().GetComponentInParent<NetworkObject>();
    return object_;
}

NetworkManager* NetComponent::networkManager() const { return device().FindService<NetworkManager>(); }

bool NetComponent::IsSpawned() const {
    const NetworkObject* o = networkObject();
    return o && o->IsSpawned();
}
bool NetComponent::IsServer() const {
    const NetworkManager* m = networkManager();
    return m && m->IsServer();
}
bool NetComponent::IsClient() const {
    const NetworkManager* m = networkManager();
    return m && m->IsClient();
}
bool NetComponent::IsHost() const {
    const NetworkManager* m = networkManager();
    return m && m->IsHost();
}
bool NetComponent::IsOwner() const {
    const NetworkObject* o = networkObject();
    return o && o->IsOwner();
}
bool NetComponent::IsLocalPlayer() const {
    const NetworkObject* o = networkObject();
    return o && o->IsLocalPlayer();
}
uint64_t NetComponent::OwnerClientId() const {
    const NetworkObject* o = networkObject();
    // Without an object this gives the server's id, so the value alone does not prove that an
    // object exists.
    return o ? o->OwnerClientId() : kServerClientId;
}
uint64_t NetComponent::NetworkObjectId() const {
    const NetworkObject* o = networkObject();
    return o ? o->NetworkObjectId() : 0;
}

RemoteCallBase* NetComponent::FindCall(uint32_t id) const {
    for (RemoteCallBase* c : calls_)
        if (c->id() == id) return c;
    return nullptr;
}

}  // namespace Engine
