/*
 * Gives each replicated field its index in the owning component, guards writes and passes changes
 * to the network manager.
 */
#include "engine/net/ReplicatedBase.h"

#include "engine/core/Device.h"
#include "engine/net/NetComponent.h"
#include "engine/net/NetworkManager.h"

namespace Engine {

ReplicatedBase::ReplicatedBase(NetComponent* owner)
    : owner_(*owner), index_(static_cast<uint8_t>(owner->fields_.size())) {
    // The index was taken before this push, so the third field declared gets 2; declaration order
    // must therefore match on every device.
    owner->fields_.push_back(this);
}

bool ReplicatedBase::CheckWrite() const {
    const NetworkManager* m = owner_.networkManager();
    if (!m || !m->IsListening() || m->IsServer()) return true;
    owner_.device().log.Error("Only the server can write a replicated value", owner_.gameObject().name());
    return false;
}

bool ReplicatedBase::CheckUnspawned() const {
    if (!owner_.IsSpawned()) return true;
    owner_.device().log.Error("An initial value cannot be set on a spawned object", owner_.gameObject().name());
    return false;
}

void ReplicatedBase::Publish(const Bytes& delta) const {
    NetworkManager* m = owner_.networkManager();
    // Changes made before the spawn are not sent singly.
    if (m && m->IsServer() && owner_.IsSpawned()) m->PublishValue(owner_, index_, delta);
}

}  // namespace Engine
