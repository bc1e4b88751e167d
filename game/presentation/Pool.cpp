/*
 * Reuses instances of one template instead of creating and destroying them. Handles sit in two
 * lists: Spawn takes from the front of `inactive`, or creates an instance when it is empty, and
 * adds to `active`; Despawn moves the instance to the back of `inactive`. The network layer enters
 * through Instantiate, which arranges the front of the list and then uses the same Spawn. SetUp
 * registers the pool, and Start fills it up to `preLoad`. A timed despawn is a routine that ends
 * in the immediate one.
 */
#include "game/presentation/Pool.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkObject.h"
#include "game/presentation/PoolManager.h"

namespace Ruckmoor {

using Engine::SceneObject;

namespace {
// The "#000" format: at least three digits, zero-padded.
std::string InstanceNumber(int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%03d", n);
    return buffer;
}

bool Contains(const std::vector<Engine::Handle<SceneObject>>& list, const SceneObject& obj) {
    // Compares ids, so entries whose object has been destroyed need no dereferencing.
    return std::any_of(list.begin(), list.end(), [&](const auto& h) { return h.id() == obj.instanceId(); });
}

void Remove(std::vector<Engine::Handle<SceneObject>>& list, const SceneObject& obj) {
    std::erase_if(list, [&](const auto& h) { return h.id() == obj.instanceId(); });
}
}  // namespace

void Pool::SetUp() {
    if (!prefab) return;
    if (!PoolManager::Add(*this)) return;  // a refused pool never hands out instances
    // Registered for every pooled template: the layer asks only for networked ones.
    if (auto* net = device().FindService<Engine::NetworkManager>()) net->AddInstanceHandler(prefab->id(), this);
}

void Pool::Start() {
    auto* own = gameObject().GetComponent<Engine::NetworkObject>();
    auto* net = device().FindService<Engine::NetworkManager>();
    // Only the server spawns the pool's own network object, and only if that has not happened yet.
    if (own && net && net->IsServer() && !own->IsSpawned()) own->Spawn(true);
    PreLoad();
}

void Pool::OnDestroy() {
    auto* net = device().FindService<Engine::NetworkManager>();
    // The handler is removed only if it is still this pool, so one registered by another pool for
    // the same template stays.
    if (net && prefab && net->FindInstanceHandler(prefab->id()) == this) net->RemoveInstanceHandler(prefab->id());
}

Engine::NetworkObject* Pool::Instantiate(uint64_t, Engine::Vec3 position, Engine::Quat rotation) {
    // A copy this device took back before the server's despawn arrived (a bullet that met a wall
    // here first) is still spawned: it cannot stand for a new object yet, so the first free one
    // goes to the front, or a new one when none is free.
    std::erase_if(inactive, [](const auto& h) { return !h; });
    // Looks for the first copy the network no longer counts as spawned; one without a network
    // object qualifies too.
    const auto free = std::find_if(inactive.begin(), inactive.end(), [](const auto& h) {
        const auto* net = h->template GetComponent<Engine::NetworkObject>();
        return !net || !net->IsSpawned();
    });
    if (free == inactive.end() && !inactive.empty()) {
        // Every waiting copy is still spawned, so a new one is needed, and the limit must be
        // checked here because Spawn checks it only when `inactive` is empty.
        if (limit && static_cast<int>(active.size()) >= maxCount) return nullptr;
        SceneObject& fresh = CreateInstance();
        fresh.SetActive(false);
        // Spawn takes the front entry, so the new copy has to go there and not to the back.
        inactive.emplace(inactive.begin(), &fresh);
    } else if (free != inactive.begin()) {
        // Moves just the free entry forward and keeps the others in order: A, B, C with C free
        // becomes C, A, B.
        std::rotate(inactive.begin(), free, free + 1);
    }
    SceneObject* obj = Spawn(position, rotation);
    return obj ? obj->GetComponent<Engine::NetworkObject>() : nullptr;
}

SceneObject& Pool::CreateInstance() {
    const int number = totalCount() + 1;  // taken before the instance joins a list
    SceneObject& obj = device().Instantiate(*prefab, Engine::Vec3(0), Engine::QuatIdentity());
    // With four instances already counted, the fifth gets the suffix "005".
    obj.SetName(obj.name() + InstanceNumber(number));
    obj.transform().SetParent(&transform(), true);
    return obj;
}

void Pool::PreLoad() {
    if (!prefab) {
        Engine::LogWarning("Prefab in pool empty! No Preload happening. Please check references.", gameObject().name());
        return;
    }
    // Instances that exist already count towards the total: with a `preLoad` of 10 and 3 present,
    // 7 are made.
    while (totalCount() < preLoad) {
        SceneObject& obj = CreateInstance();
        obj.SetActive(false);
        inactive.emplace_back(&obj);
    }
}

SceneObject* Pool::Spawn(Engine::Vec3 position, Engine::Quat rotation) {
    std::erase_if(inactive, [](const auto& h) { return !h; });  // instances destroyed from outside
    SceneObject* obj = nullptr;
    if (inactive.empty()) {
        // The limit only stops new instances from being made; a waiting one is handed out without
        // this check.
        if (limit && static_cast<int>(active.size()) >= maxCount) return nullptr;
        obj = &CreateInstance();
    } else {
        obj = inactive.front().Get();
        inactive.erase(inactive.begin());
    }
    // The pose is set while a reused instance is still inactive, so code that runs on activation
    // or on the spawn message sees the new place.
    obj->transform().SetPosition(position);
    obj->transform().SetRotation(rotation);
    if (obj->parent() != &gameObject()) obj->transform().SetParent(&transform(), true);
    // Listed before activation and the message, so a handler that despawns the instance straight
    // away finds it in `active`.
    active.emplace_back(obj);
    ++spawnCount_;
    obj->SetActive(true);
    obj->SendMessage(kOnSpawn);
    return obj;
}

bool Pool::IsActive(const SceneObject& instance) const { return Contains(active, instance); }

void Pool::Despawn(SceneObject& instance) {
    // Also catches a second despawn of the same instance, which would otherwise put it in
    // `inactive` twice and let two users share it.
    if (!IsActive(instance)) {
        Engine::LogWarning("Can't despawn - Instance not found: " + instance.name() + " in Pool " + gameObject().name(),
                           gameObject().name());
        return;
    }
    if (instance.parent() != &gameObject()) instance.transform().SetParent(&transform(), true);
    Remove(active, instance);
    inactive.emplace_back(&instance);
    // Sent before deactivation, while the instance can still act on it, and after the lists have
    // changed, so a despawn from inside the handler ends at the check above.
    instance.SendMessage(kOnDespawn);
    instance.SetActive(false);
}

void Pool::Despawn(SceneObject& instance, float time) {
    StartRoutine(DespawnInTime(PoolTimeObject{&instance, time}));
}

Engine::Routine Pool::DespawnInTime(PoolTimeObject request) {
    // tied to the instance, not to one use of it: a re-issued instance still goes at the deadline
    const Engine::Handle<SceneObject> instance = request.instance;
    const float deadline = Engine::Time::Current().time + request.time;
    // Waits until the instance is destroyed, is inactive or reaches its deadline. A request for
    // 2.5 s made at time 10 is met on the first frame at 12.5 or later; a time of zero or less
    // does not wait.
    while (instance && instance->activeInHierarchy() && Engine::Time::Current().time < deadline)
        co_await Engine::NextFrame{};
    if (instance && instance->activeInHierarchy()) Despawn(*instance.Get());
}

void Pool::DestroyUnused(bool limitToPreLoad) {
    // A negative `preLoad` would turn into a huge size_t and keep everything, hence the max with
    // 0.
    const size_t keep = limitToPreLoad ? static_cast<size_t>(std::max(preLoad, 0)) : 0;
    // Removes from the back, so the most recently returned go first. With a `preLoad` of 5 and 8
    // waiting, 3 are destroyed; instances in use are neither counted nor touched.
    while (inactive.size() > keep) {
        if (SceneObject* obj = inactive.back().Get()) device().Destroy(*obj);
        inactive.pop_back();
    }
}

void Pool::DestroyCount(int count) {
    if (count > static_cast<int>(inactive.size())) {
        Engine::LogWarning("Destroy Count value: " + std::to_string(count) + " is greater than inactive Count: " +
                               std::to_string(inactive.size()) +
                               ". Destroying all available inactive objects of type: " +
                               (prefab ? prefab->name() : std::string()) +
                               ". Use DestroyUnused(false) instead to achieve the same.",
                           gameObject().name());
        DestroyUnused(false);
        return;
    }
    // The check above guarantees enough entries for back() and pop_back(). A count of zero or less
    // destroys nothing.
    for (int i = 0; i < count; ++i) {
        if (SceneObject* obj = inactive.back().Get()) device().Destroy(*obj);
        inactive.pop_back();
    }
}

void Pool::RegisterComponent() {
    Engine::ComponentFactory::Register("Pool", [](SceneObject& obj, const nlohmann::json& j, Engine::SceneLoadContext&) {
        const std::string name = Engine::ReadString(j, "template");
        const Engine::Template* prefab = name.empty() ? nullptr : Engine::TemplateRegistry::Find(name);
        // An unknown template is logged and does not stop the load: the pool keeps a null prefab,
        // SetUp then registers nothing and PreLoad only warns.
        if (!name.empty() && !prefab) Engine::LogError("Pool: unknown template \"" + name + "\"", obj.name());
        auto& pool = obj.AddComponent<Pool>();
        pool.prefab = prefab;
        pool.preLoad = Engine::ReadInt(j, "preLoad", 0);
        pool.limit = Engine::ReadBool(j, "limit", false);
        pool.maxCount = Engine::ReadInt(j, "maxCount", 0);
    });
}

}  // namespace Ruckmoor
