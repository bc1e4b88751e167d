#pragma once
// The networked base of every power-up and team flag. A collectible is a pooled template
// instance that an ObjectSpawner places on the server; it links itself to that spawner on every
// device, reacts to trigger contact with characters on the server, and offers the rules its kinds
// fill in, in this order:
//   contact handler  on trigger contact; acts on the server only (OnContact)
//   Apply            the kind's rule: changes the touching player and returns true, or false
//   OnPickup, OnDrop, OnReturn   notifications from the spawner, on every device
//   OnCapture        a carried collectible was brought home straight from its carrier
// "OnSpawn" and "OnDespawn" from the pool start and end each use of an instance. The match
// manager's list of carried collectibles reaches the spawner through CarriedCollectible.
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/net/NetComponent.h"
#include "engine/net/Replicated.h"
#include "game/core/CarriedCollectible.h"
#include "game/core/Enums.h"

namespace Engine {
class Collider;
class SceneObject;
}  // namespace Engine

namespace Ruckmoor {

class ObjectSpawner;
class Player;

class Collectible : public Engine::NetComponent, public CarriedCollectible {
public:
    /// Network object id of the spawner that placed this instance; 0 until set.
    Engine::Replicated<uint64_t> parentId{this, 0};
    /// Played where the instance disappears when it goes back to its pool (optional).
    Engine::AudioClipPtr useClip;
    /// Network object id of the character carrying it; 0 when not carried.
    Engine::Replicated<uint64_t> carrierId{this, 0};
    /// The spawner, resolved from `parentId` on each device.
    Engine::Handle<ObjectSpawner> spawner;

    /// Server: the kind's rule. The base accepts any player and refuses none.
    virtual bool Apply(Player* player);
    virtual void OnPickup() {}
    virtual void OnDrop() {}
    virtual void OnReturn() {}
    virtual void OnCapture() {}
    /// Use: consumed on contact. Pickup: carried, dropped and returned (team flags).
    virtual CollectionType collectionType() const { return CollectionType::Use; }
    /// Logs "Destory Despawn?" and returns the instance to its pool at once.
    void Destroy();

    /// The living character a collider belongs to, or null.
    static Player* PlayerOf(const Engine::Collider& other);

    // ---- CarriedCollectible: the list's changes, passed on to the spawner ----
    uint64_t CollectibleId() const override { return NetworkObjectId(); }
    Engine::Vec3 HomePosition() const override;
    /// A carrier not spawned on this device: the collectible lies at its entry's position until
    /// the carrier arrives.
    void Pickup(uint64_t carrier) override;
    void Return() override;
    void Drop(Engine::Vec3 position) override;

    void Awake() override;
    void OnNetworkSpawn() override;
    void OnMessage(const Engine::Message& message) override;
    void OnTriggerEnter(Engine::Collider& other) override;

protected:
    /// The contact handler, on the server with the touching character (or null). The base
    /// consumes the collectible when Apply accepts; a used instance accepts nothing more until
    /// its pool hands it out again.
    virtual void OnContact(Player* player);

private:
    void SpawnerChanged(uint64_t oldValue, uint64_t newValue);
    /// A device joining late: the entry the list already holds for this collectible applies.
    void ReplayListEntry();
    void OnSpawn();
    void OnDespawn();

    bool used_ = false;
};

}  // namespace Ruckmoor
