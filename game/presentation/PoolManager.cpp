#include "game/presentation/PoolManager.h"

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "game/presentation/Pool.h"

namespace Ruckmoor {

using Engine::SceneObject;

namespace {
struct PoolTable {
    PoolManager::Table pools;
};
}  // namespace

PoolManager::Table& PoolManager::Pools() { return Engine::Device::Current().Local<PoolTable>().pools; }

PoolManager::Table::iterator PoolManager::Find(const Engine::Template& prefab) {
    auto& pools = Pools();
    return std::find_if(pools.begin(), pools.end(), [&](const auto& e) { return e.first->id() == prefab.id(); });
}

bool PoolManager::Add(Pool& pool) {
    if (!pool.prefab) {
        Engine::LogError("Prefab of pool: " + pool.gameObject().name() + " is empty! Can't add pool to Pools Dictionary.");
        return false;
    }
    if (Find(*pool.prefab) != Pools().end()) {
        Engine::LogError("Pool with prefab " + pool.prefab->name() + " has already been added to Pools Dictionary.");
        return false;
    }
    Pools().emplace_back(pool.prefab, &pool);
    return true;
}

void PoolManager::CreatePool(const Engine::Template& prefab, int preLoad, bool limit, int maxCount) {
    if (Find(prefab) != Pools().end()) {
        Engine::LogError("Pool Manager already contains Pool for prefab: " + prefab.name());
        return;
    }
    Engine::Device& device = Engine::Device::Current();
    SceneObject& obj = device.CreateObject("Pool " + prefab.name());
    Pool& pool = obj.AddComponent<Pool>();  // its own set-up finds no template yet and does nothing
    pool.prefab = &prefab;
    pool.preLoad = preLoad;
    pool.limit = limit;
    pool.maxCount = maxCount;
    pool.SetUp();
}

SceneObject* PoolManager::Spawn(const Engine::Template& prefab, Engine::Vec3 position, Engine::Quat rotation) {
    if (Find(prefab) == Pools().end()) {
        Engine::LogInfo("Prefab not found in existing pool: " + prefab.name() + " New Pool has been created.");
        CreatePool(prefab, 0, false, 0);
    }
    Pool* pool = Find(prefab)->second.Get();
    if (!pool) {
        // the pool's object is gone but its entry stands until the table is emptied
        Engine::LogError("The pool for prefab " + prefab.name() + " has been destroyed.");
        return nullptr;
    }
    return pool->Spawn(position, rotation);
}

Pool* PoolManager::GetPool(const SceneObject& instance) {
    for (auto& [prefab, handle] : Pools())
        if (Pool* pool = handle.Get(); pool && pool->IsActive(instance)) return pool;
    Engine::LogError("PoolManager couldn't find Pool for instance: " + instance.name());
    return nullptr;
}

void PoolManager::Despawn(SceneObject& instance, float time) {
    Pool* pool = GetPool(instance);
    if (!pool) return;
    if (time > 0)
        pool->Despawn(instance, time);
    else
        pool->Despawn(instance);
}

void PoolManager::DeactivatePool(const Engine::Template& prefab) {
    auto it = Find(prefab);
    Pool* pool = it == Pools().end() ? nullptr : it->second.Get();
    if (!pool) {
        Engine::LogError("PoolManager couldn't find Pool for prefab to deactivate: " + prefab.name());
        return;
    }
    const auto active = pool->active;
    for (auto h = active.rbegin(); h != active.rend(); ++h)
        if (SceneObject* obj = h->Get()) pool->Despawn(*obj);
}

void PoolManager::DestroyAllInactive(bool limitToPreLoad) {
    for (auto& [prefab, handle] : Pools())
        if (Pool* pool = handle.Get()) pool->DestroyUnused(limitToPreLoad);
}

void PoolManager::DestroyPool(const Engine::Template& prefab) {
    auto it = Find(prefab);
    if (it == Pools().end()) {
        Engine::LogError("PoolManager couldn't find Pool for prefab to destroy: " + prefab.name());
        return;
    }
    if (Pool* pool = it->second.Get()) Engine::Device::Current().Destroy(pool->gameObject());
    Pools().erase(it);
}

void PoolManager::DestroyAllPools() {
    for (auto& [prefab, handle] : Pools())
        if (Pool* pool = handle.Get()) Engine::Device::Current().Destroy(pool->gameObject());
    Pools().clear();
}

void PoolManager::RegisterComponent() {
    Engine::ComponentFactory::Register("PoolManager", [](SceneObject& obj, const nlohmann::json&,
                                                         Engine::SceneLoadContext&) { obj.AddComponent<PoolManager>(); });
}

}  // namespace Ruckmoor
