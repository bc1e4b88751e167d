#pragma once
// A pool of instances of one template. Instances are children of the pool's object and stand in
// exactly one of two lists: `active` (handed out, in hand-out order) and `inactive` (ready for
// reuse; taken from the front, returned to the back).
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/net/InstanceHandler.h"
#include "engine/net/NetworkObject.h"
#include "game/presentation/PoolTimeObject.h"

namespace Ruckmoor {

inline const Engine::Message kOnSpawn{"OnSpawn"};
inline const Engine::Message kOnDespawn{"OnDespawn"};

/// For networked templates the pool is also the network layer's instance handler, so every device
/// draws replicated instances from its own pool.
class Pool : public Engine::Component, public Engine::InstanceHandler {
public:
    const Engine::Template* prefab = nullptr;  ///< the template this pool instantiates
    int preLoad = 0;                           ///< created ahead at start; kept by DestroyUnused(true)
    bool limit = false;                        ///< refuse new instances while maxCount are active
    int maxCount = 0;

    std::vector<Engine::Handle<Engine::SceneObject>> active;
    std::vector<Engine::Handle<Engine::SceneObject>> inactive;

    int totalCount() const { return static_cast<int>(active.size() + inactive.size()); }
    /// Hand-outs over the pool's life (reuse included).
    uint64_t spawnCount() const { return spawnCount_; }

    /// Registers the pool (and, for networked templates, its instance handler). Runs at creation
    /// and again from PoolManager::CreatePool once the fields are set.
    void SetUp();
    void PreLoad();
    /// An instance at the pose, or null when the limit forbids a new one.
    Engine::SceneObject* Spawn(Engine::Vec3 position, Engine::Quat rotation);
    void Despawn(Engine::SceneObject& instance);
    void Despawn(Engine::SceneObject& instance, float time);
    /// Returns the scene object of a networked instance at once.
    void Despawn(Engine::NetworkObject& instance) { Despawn(instance.gameObject()); }
    void DestroyUnused(bool limitToPreLoad);
    void DestroyCount(int count);
    bool IsActive(const Engine::SceneObject& instance) const;

    /// Instance handler: an instance from this pool at the pose (the owner is not used).
    Engine::NetworkObject* Instantiate(uint64_t ownerClientId, Engine::Vec3 position, Engine::Quat rotation) override;
    /// Instance handler: nothing; each device returns its instances itself (timed despawns).
    void Destroy(Engine::NetworkObject&) override {}

    void Awake() override { SetUp(); }
    void Start() override;
    void OnDestroy() override;

    static void RegisterComponent();

private:
    Engine::SceneObject& CreateInstance();
    Engine::Routine DespawnInTime(PoolTimeObject request);

    uint64_t spawnCount_ = 0;
};

}  // namespace Ruckmoor
