#include "game/collectibles/Collectible.h"

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkObject.h"
#include "engine/physics/Collider.h"
#include "game/collectibles/ObjectSpawner.h"
#include "game/combat/Player.h"
#include "game/core/GameManager.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/Pool.h"
#include "game/presentation/PoolManager.h"

namespace Ruckmoor {

void Collectible::Awake() {
    parentId.OnValueChanged.Subscribe([this](const uint64_t& o, const uint64_t& n) { SpawnerChanged(o, n); });
}

void Collectible::OnNetworkSpawn() {
    SpawnerChanged(0, parentId);
    ReplayListEntry();
}

void Collectible::ReplayListEntry() {
    // the list reports changes only: a device that joins while this collectible is carried or
    // lying away from home learns it from the entry the list already holds
    GameManager* match = GameManager::GetInstance();
    const std::optional<int> index = match ? match->CollectibleIndex(NetworkObjectId()) : std::nullopt;
    if (!index) return;
    const CollectibleState entry = match->collects[*index];
    match->OnCollectibleStateChanged({Engine::ListChangeKind::Value, *index, entry, entry});
}

Engine::Vec3 Collectible::HomePosition() const {
    const ObjectSpawner* owner = spawner.Get();
    return owner ? owner->transform().position() : transform().position();
}

void Collectible::Pickup(uint64_t carrier) {
    ObjectSpawner* owner = spawner.Get();
    if (!owner) return;
    Engine::Vec3 listed = HomePosition();
    if (const GameManager* match = GameManager::GetInstance())
        if (const auto index = match->CollectibleIndex(NetworkObjectId())) listed = match->collects[*index].pos;
    owner->Pickup(carrier, listed);
}

void Collectible::Return() {
    if (ObjectSpawner* owner = spawner.Get()) owner->Return();
}

void Collectible::Drop(Engine::Vec3 position) {
    if (ObjectSpawner* owner = spawner.Get()) owner->Drop(position);
}

void Collectible::SpawnerChanged(uint64_t oldValue, uint64_t newValue) {
    if (newValue == 0 || newValue == oldValue) return;
    Engine::NetworkManager* net = networkManager();
    Engine::NetworkObject* found = net ? net->FindSpawned(newValue) : nullptr;
    ObjectSpawner* owner = found ? found->gameObject().GetComponent<ObjectSpawner>() : nullptr;
    if (!owner) {
        Engine::LogWarning("Collectible: no spawner with network id " + std::to_string(newValue), gameObject().name());
        return;
    }
    spawner = owner;
    owner->obj = &gameObject();
    ++owner->tally_.spawned;
}

void Collectible::OnMessage(const Engine::Message& message) {
    if (message == kOnSpawn)
        OnSpawn();
    else if (message == kOnDespawn)
        OnDespawn();
}

void Collectible::OnSpawn() { used_ = false; }

void Collectible::OnDespawn() {
    if (useClip) AudioManager::Play3D(useClip, transform().position(), 0);
    if (ObjectSpawner* owner = spawner.Get()) owner->nextSpawn = device().time.time + static_cast<float>(owner->respawnTime);
    if (!IsServer()) return;
    carrierId = 0;
    // the next use may be for another spawner of the same template: a stale link would make
    // that spawner's network spawn claim this instance for the spawner it served last
    parentId = 0;
}

void Collectible::OnTriggerEnter(Engine::Collider& other) {
    if (!IsServer() || !IsSpawned()) return;
    OnContact(PlayerOf(other));
}

Player* Collectible::PlayerOf(const Engine::Collider& other) {
    Player* player = other.gameObject().GetComponent<Player>();
    // a character down since the kill must not take back what it dropped
    return player && player->IsAlive() ? player : nullptr;
}

void Collectible::OnContact(Player* player) {
    ObjectSpawner* owner = spawner.Get();
    // used once: the spawner's call runs a frame later, and a second contact before it must not
    // apply the power-up again; without a spawner nothing could take it away
    if (used_ || !owner) return;
    if (!Apply(player)) return;
    used_ = true;
    owner->DestroyClientRpc();
}

bool Collectible::Apply(Player* player) { return player != nullptr; }

void Collectible::Destroy() {
    Engine::LogInfo("Destory Despawn?", gameObject().name());
    PoolManager::Despawn(gameObject(), 0);
}

}  // namespace Ruckmoor
