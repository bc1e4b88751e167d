#include "game/collectibles/ObjectSpawner.h"

#include <algorithm>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkObject.h"
#include "game/collectibles/Collectible.h"
#include "game/combat/Player.h"
#include "game/core/GameManager.h"
#include "game/presentation/Pool.h"
#include "game/presentation/PoolManager.h"

namespace Ruckmoor {

namespace {
std::string NameOf(const Engine::SceneObject& character) {
    const Player* player = character.GetComponent<Player>();
    return player ? player->myName.Value().str() : character.name();
}

std::string Text(Engine::Vec3 p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

struct SpawnerRegistry {
    std::vector<Engine::Handle<ObjectSpawner>> spawners;
};

SpawnerRegistry& Registry() { return Engine::Device::Current().Local<SpawnerRegistry>(); }

// The engine's vector equality: 1e-5 squared, in single precision.
constexpr float kHomeEpsilon = 1e-5f;
}  // namespace

std::vector<ObjectSpawner*> ObjectSpawner::All() {
    std::vector<ObjectSpawner*> out;
    for (const auto& h : Registry().spawners)
        if (ObjectSpawner* s = h.Get()) out.push_back(s);
    return out;
}

uint64_t ObjectSpawner::CapturesBy(int team) {
    uint64_t total = 0;
    for (const ObjectSpawner* s : All())
        if (auto it = s->tally_.capturesBy.find(team); it != s->tally_.capturesBy.end()) total += it->second;
    return total;
}

void ObjectSpawner::Awake() { device().Local<SpawnerRegistry>().spawners.emplace_back(this); }

void ObjectSpawner::OnDestroy() {
    auto& spawners = device().Local<SpawnerRegistry>().spawners;
    std::erase_if(spawners, [this](const auto& h) { return h.id() == instanceId() || !h; });
}

bool ObjectSpawner::IsHome(Engine::Vec3 position) const {
    const Engine::Vec3 d = position - transform().position();
    return glm::dot(d, d) < kHomeEpsilon * kHomeEpsilon;
}

void ObjectSpawner::SetRespawn() { nextSpawn = device().time.time + static_cast<float>(respawnTime); }

void ObjectSpawner::OnNetworkSpawn() {
    if (!obj || !obj->activeInHierarchy()) StartRoutine(SpawnRoutine());
}

Engine::Routine ObjectSpawner::SpawnRoutine() {
    co_await Engine::EndOfFrame{};
    const float wait = std::min(nextSpawn - device().time.time, static_cast<float>(respawnTime));
    co_await Engine::WaitForSeconds{std::max(wait, 0.0f)};
    Engine::SceneObject* current = obj.Get();
    if (colType != CollectionType::Pickup || !current) {
        Instantiate();
        co_return;
    }
    // a flag still lying where it fell: its entry sends it home on every device
    GameManager* match = GameManager::GetInstance();
    const auto* net = current->GetComponent<Engine::NetworkObject>();
    if (!IsServer() || !match || !net) co_return;
    const uint64_t id = net->NetworkObjectId();
    if (match->CollectibleIndex(id)) match->AddBufferedCollectible(id, transform().position(), 0);
}

void ObjectSpawner::Instantiate() {
    if (!IsServer() || obj) return;
    if (flagTeam >= 0) {
        const GameManager* match = GameManager::GetInstance();
        if (!match || !match->mode().HasFlags()) return;  // a team deathmatch has no flags
    }
    if (!prefab) {
        Engine::LogError("ObjectSpawner has no template to place", gameObject().name());
        return;
    }
    Engine::SceneObject* instance = PoolManager::Spawn(*prefab, transform().position(), transform().rotation());
    if (!instance) return;  // a limited pool at its limit: the next respawn tries again
    auto* net = instance->GetComponent<Engine::NetworkObject>();
    if (!net) {
        Engine::LogError("Template " + prefab->name() + " is not a networked object; nothing placed", gameObject().name());
        PoolManager::Despawn(*instance, 0);
        return;
    }
    obj = instance;
    Settle(CarryState::Home);
    net->Spawn(true);
    if (Collectible* collectible = instance->GetComponent<Collectible>()) {
        collectible->parentId = NetworkObjectId();
        colType = collectible->collectionType();
    }
}

void ObjectSpawner::TakeAway() {
    Engine::SceneObject* current = obj.Get();
    if (IsServer()) {
        if (auto* net = current ? current->GetComponent<Engine::NetworkObject>() : nullptr; net && net->IsSpawned())
            net->Despawn(true);  // the pool keeps the instance: it goes back below
        if (respawn) StartRoutine(SpawnRoutine());
    }
    if (current) PoolManager::Despawn(*current, 0);
    obj.Reset();
    ++tally_.used;
}

void ObjectSpawner::Pickup(uint64_t carrier, Engine::Vec3 whereIfAbsent) {
    if (!obj) Instantiate();
    if (!obj) return;  // a client that has not received the collectible yet
    ++tally_.pickups;
    Engine::NetworkManager* net = networkManager();
    Engine::NetworkObject* target = net ? net->FindSpawned(carrier) : nullptr;
    if (!target) {
        // the carrier has not arrived here (a device joining late receives it after the flag):
        // the flag lies where the list says until it does
        Lay(whereIfAbsent);
        if (Collectible* collectible = obj->GetComponent<Collectible>()) collectible->OnDrop();
        Settle(CarryState::Carried, carrier);
        carrierAwaited_ = true;
        return;
    }
    Settle(CarryState::Carried, carrier);
    AttachTo(target->gameObject());
}

void ObjectSpawner::Update() {
    if (!carrierAwaited_) return;
    Engine::NetworkManager* net = networkManager();
    if (Engine::NetworkObject* target = net ? net->FindSpawned(carrier_) : nullptr) AttachTo(target->gameObject());
}

void ObjectSpawner::AttachTo(Engine::SceneObject& carrier) {
    Engine::SceneObject* current = obj.Get();
    if (!current) return;
    carrierAwaited_ = false;
    current->transform().SetParent(&carrier.transform(), true);
    current->transform().SetLocalPosition({0, kCarryHeight, 0});
    const Player* player = carrier.GetComponent<Player>();
    carrierTeam_ = player ? player->teamIndex.Value() : -1;
    if (Collectible* collectible = current->GetComponent<Collectible>()) {
        if (IsServer()) collectible->carrierId = carrier_;
        collectible->OnPickup();
    }
    if (!IsServer()) return;
    StopAllRoutines();  // a pending return or respawn is cancelled
    Engine::LogInfo("carried by " + NameOf(carrier), gameObject().name());
}

void ObjectSpawner::Drop(Engine::Vec3 position) {
    if (!obj) Instantiate();
    if (!obj || !Lay(position)) return;
    ++tally_.drops;
    Settle(CarryState::Dropped);
    if (Collectible* collectible = obj->GetComponent<Collectible>()) collectible->OnDrop();
    if (IsServer()) Engine::LogInfo("dropped at " + Text(position), gameObject().name());
}

bool ObjectSpawner::Lay(Engine::Vec3 position) {
    if (!PutUnderPool(position)) return false;
    if (Collectible* collectible = obj->GetComponent<Collectible>(); collectible && IsServer()) collectible->carrierId = 0;
    nextSpawn = device().time.time + static_cast<float>(respawnTime);
    if (IsServer() && respawn) {
        StopAllRoutines();
        StartRoutine(SpawnRoutine());  // home after the delay unless someone takes it first
    }
    return true;
}

void ObjectSpawner::Return() {
    Engine::SceneObject* current = obj.Get();
    if (!current || !PutUnderPool(transform().position())) return;
    // straight from a carrier to home is a capture: the rules send a carried flag nowhere else
    const bool captured = carryState_ == CarryState::Carried;
    const int capturingTeam = carrierTeam_;
    ++tally_.returns;
    Settle(CarryState::Home);
    Collectible* collectible = current->GetComponent<Collectible>();
    if (collectible) {
        if (IsServer()) collectible->carrierId = 0;
        collectible->OnReturn();
    }
    if (IsServer()) StopAllRoutines();
    if (IsServer()) Engine::LogInfo(captured ? "captured, home again" : "home again", gameObject().name());
    if (!captured) return;
    ++tally_.captures;
    ++tally_.capturesBy[capturingTeam];
    if (collectible) collectible->OnCapture();
}

bool ObjectSpawner::PutUnderPool(Engine::Vec3 position) {
    Engine::SceneObject* current = obj.Get();
    Pool* pool = current ? PoolManager::GetPool(*current) : nullptr;
    if (!pool) return false;  // logged by the registry
    current->transform().SetParent(&pool->transform(), true);
    current->transform().SetPosition(position);
    current->transform().SetRotation(Engine::QuatIdentity());
    return true;
}

void ObjectSpawner::Settle(CarryState state, uint64_t carrier) {
    carryState_ = state;
    carrier_ = carrier;
    carrierAwaited_ = false;
    if (state != CarryState::Carried) carrierTeam_ = -1;
}

}  // namespace Ruckmoor
