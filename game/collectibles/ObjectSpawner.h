#pragma once
// A spawn point that places one collectible at a time: the server creates it from `prefab`'s pool,
// takes it back when it has been used and places a new one `respawnTime` seconds later. For a
// carried collectible (a team flag) it follows the match manager's list on every device: attached
// above its carrier, dropped on the ground (home again after `respawnTime`), or back at home.
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/net/NetComponent.h"
#include "engine/net/RemoteCall.h"
#include "game/collectibles/CarryState.h"
#include "game/collectibles/SpawnerTally.h"
#include "game/core/Enums.h"

namespace Engine {
class SceneObject;
}

namespace Ruckmoor {

class Collectible;

class ObjectSpawner : public Engine::NetComponent {
public:
    static constexpr uint32_t kDestroyClientRpcId = 3025526641;
    /// [Units: world units] how high a carried collectible rides above its carrier's origin: over
    /// the soldier (2 tall) and its name and bars, so it is seen from every side
    static constexpr float kCarryHeight = 2.7f;

    const Engine::Template* prefab = nullptr;  ///< the collectible template this spawner places
    bool respawn = true;     ///< recreate a used collectible; return a dropped one after the delay
    int32_t respawnTime = 10;  ///< [Units: s] respawn and return delay
    Engine::Handle<Engine::SceneObject> obj;  ///< the current instance, or none
    CollectionType colType = CollectionType::Use;  ///< set by the server when it creates `obj`
    /// The team whose flag this spawner places (-1: none); a flag stands only in capture the flag.
    int32_t flagTeam = -1;

    /// Takes the used collectible away on every device and, on the server, schedules the next.
    Engine::ClientRpc<> DestroyClientRpc{this, kDestroyClientRpcId, [this](const Engine::RpcParams&) { TakeAway(); }};

    /// Server: creates the collectible when there is none.
    void Instantiate();
    /// Attaches the collectible `kCarryHeight` above the character `carrier`. A carrier this
    /// device has not (yet) spawned: the collectible lies at `whereIfAbsent` until it arrives.
    void Pickup(uint64_t carrier, Engine::Vec3 whereIfAbsent);
    /// Lays the collectible at `position` and starts the return timer.
    void Drop(Engine::Vec3 position);
    /// Puts the collectible back at the spawner.
    void Return();
    void SetRespawn();
    /// The engine's vector equality with the spawner's position (squared distance below 1e-10).
    bool IsHome(Engine::Vec3 position) const;

    CarryState carryState() const { return carryState_; }
    /// The carrier named by the last Pickup (0 when not carried), attached or still awaited.
    uint64_t carrier() const { return carryState_ == CarryState::Carried ? carrier_ : 0; }
    const SpawnerTally& tally() const { return tally_; }
    /// The spawners of the current device, in creation order.
    static std::vector<ObjectSpawner*> All();
    /// Captures this device has seen for `team` in its spawners' lives (a carrier of that team
    /// brought a flag home).
    static uint64_t CapturesBy(int team);

    void Awake() override;
    void OnDestroy() override;
    void OnNetworkSpawn() override;
    void Update() override;

private:
    friend class Collectible;  // its pool return schedules the next placement

    Engine::Routine SpawnRoutine();
    void TakeAway();
    /// Moves `obj` back under the object of the pool that holds it; false (logged) without one.
    bool PutUnderPool(Engine::Vec3 position);
    /// Lays `obj` at `position`, no longer carried, with its return timer; false when it cannot.
    bool Lay(Engine::Vec3 position);
    void AttachTo(Engine::SceneObject& carrier);
    void Settle(CarryState state, uint64_t carrier = 0);

    float nextSpawn = 0;  ///< [Units: s of game time] earliest next respawn or return
    CarryState carryState_ = CarryState::Home;
    uint64_t carrier_ = 0;
    int carrierTeam_ = -1;
    bool carrierAwaited_ = false;  ///< Pickup named a carrier this device has not spawned
    SpawnerTally tally_;
};

}  // namespace Ruckmoor
