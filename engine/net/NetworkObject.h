#pragma once
// A scene object known to the network by a 64-bit id: its owner client, whether it is that
// client's player object, whether it ends with the scene. Spawning and despawning happen on the
// server; clients follow.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Template.h"

namespace Engine {

class NetComponent;
class NetworkManager;

using NetObjectId = uint64_t;
using ClientId = uint64_t;
inline constexpr ClientId kServerClientId = 0;

class NetworkObject : public Component {
public:
    NetObjectId NetworkObjectId() const { return id_; }
    ClientId OwnerClientId() const { return owner_; }
    bool IsPlayerObject() const { return playerObject_; }
    bool IsSpawned() const { return spawned_; }
    bool DestroyWithScene() const { return destroyWithScene_; }
    /// Placed by a scene file and matched on every device by its scene id.
    bool IsSceneObject() const;
    bool IsOwner() const;
    bool IsLocalPlayer() const;
    /// The template the object was made from (0 for none).
    TemplateId templateId() const;

    // ---- server only; refused and logged elsewhere ----
    void Spawn(bool destroyWithScene = false);
    void SpawnWithOwnership(ClientId owner, bool destroyWithScene = false);
    void SpawnAsPlayerObject(ClientId owner, bool destroyWithScene = false);
    /// Ends the object's network life; with `destroy` it is destroyed (or given to its handler).
    void Despawn(bool destroy = true);
    void ChangeOwnership(ClientId owner);
    void RemoveOwnership() { ChangeOwnership(kServerClientId); }

    /// The networked components of the object and its children, in wire order (set at spawn).
    const std::vector<NetComponent*>& netComponents() const { return components_; }
    NetComponent* netComponent(uint8_t index) const { return index < components_.size() ? components_[index] : nullptr; }

private:
    friend class NetworkManager;
    void CollectComponents();

    NetObjectId id_ = 0;
    ClientId owner_ = kServerClientId;
    bool playerObject_ = false;
    bool destroyWithScene_ = true;
    bool spawned_ = false;
    std::vector<NetComponent*> components_;
};

}  // namespace Engine
