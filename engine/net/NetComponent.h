#pragma once
// Base of components that take part in the network: replicated fields, remote calls and the
// network lifecycle. A networked component lives on a NetworkObject's scene object or below it.
//
// Network hooks (in addition to Component's):
//   OnNetworkSpawn    when the object is spawned on this device: on the server inside Spawn*,
//                     on a client while receiving the spawn (phase 2), after the replicated
//                     fields hold the server's values and before any change of them arrives.
//   OnNetworkDespawn  when the object is despawned here, before it is destroyed or returned to
//                     its handler; also when the session ends.
// Replicated fields and remote calls are members declared with `this` (see Replicated.h,
// RemoteCall.h); their declaration order is their wire order, the same on every device.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"

namespace Engine {

class NetworkManager;
class NetworkObject;
class RemoteCallBase;
class ReplicatedBase;

class NetComponent : public Component {
public:
    NetworkObject* networkObject() const;
    /// The session of this component's device (null when the device has none).
    NetworkManager* networkManager() const;

    bool IsSpawned() const;
    bool IsServer() const;
    bool IsClient() const;
    bool IsHost() const;
    /// This device's client owns the object.
    bool IsOwner() const;
    /// The object is this device's own player object.
    bool IsLocalPlayer() const;
    uint64_t OwnerClientId() const;
    uint64_t NetworkObjectId() const;

    virtual void OnNetworkSpawn() {}
    virtual void OnNetworkDespawn() {}

    const std::vector<ReplicatedBase*>& replicatedFields() const { return fields_; }
    RemoteCallBase* FindCall(uint32_t id) const;
    uint8_t netIndex() const { return netIndex_; }

private:
    friend class ReplicatedBase;
    friend class RemoteCallBase;
    friend class NetworkObject;
    std::vector<ReplicatedBase*> fields_;
    std::vector<RemoteCallBase*> calls_;
    mutable NetworkObject* object_ = nullptr;
    uint8_t netIndex_ = 0;
};

}  // namespace Engine
