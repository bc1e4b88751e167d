#pragma once
// The registry of pools of the current device: template -> pool. The rest of the game hands out
// and takes back transient objects only through it. The table is emptied when a PoolManager
// component is destroyed (it lives in the match scene), so the pools of the next load register
// afresh.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"

namespace Ruckmoor {

class Pool;

class PoolManager : public Engine::Component {
public:
    /// Registered templates in registration order; an entry stays after its pool is destroyed.
    using Table = std::vector<std::pair<const Engine::Template*, Engine::Handle<Pool>>>;
    static Table& Pools();

    /// False (logged) when the pool has no template or its template is already registered.
    static bool Add(Pool& pool);
    static void CreatePool(const Engine::Template& prefab, int preLoad, bool limit, int maxCount);
    static Engine::SceneObject* Spawn(const Engine::Template& prefab, Engine::Vec3 position, Engine::Quat rotation);
    /// `time` of 0 or less returns the instance at once.
    static void Despawn(Engine::SceneObject& instance, float time = 0);
    static Pool* GetPool(const Engine::SceneObject& instance);
    static void DeactivatePool(const Engine::Template& prefab);
    static void DestroyAllInactive(bool limitToPreLoad);
    static void DestroyPool(const Engine::Template& prefab);
    static void DestroyAllPools();

    void OnDestroy() override { Pools().clear(); }

    static void RegisterComponent();

private:
    static Table::iterator Find(const Engine::Template& prefab);
};

}  // namespace Ruckmoor
