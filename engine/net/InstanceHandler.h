#pragma once
// Makes and removes the local copies of one template's networked objects (pools, the session
// manager's player characters). Registered per template with NetworkManager::AddInstanceHandler.
#include <cstdint>

#include "engine/core/Transform.h"

namespace Engine {

class NetworkObject;

class InstanceHandler {
public:
    virtual ~InstanceHandler() = default;
    /// A copy for a spawn the server announced; may be an existing (pooled) object. Null refuses
    /// the spawn (logged).
    virtual NetworkObject* Instantiate(uint64_t ownerClientId, Vec3 position, Quat rotation) = 0;
    /// The object was despawned with destruction; the handler decides what becomes of it.
    virtual void Destroy(NetworkObject& object) = 0;
};

}  // namespace Engine
