// The carried collectibles of the match manager: every device passes each change of `collects`
// on to the collectible it names, and the server drops what a leaving or dying carrier holds.
#include <glm/geometric.hpp>

#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkObject.h"
#include "game/core/CarriedCollectible.h"
#include "game/core/GameManager.h"

namespace Ruckmoor {

namespace {
/// The engine's vector equality: a drop this close to the spawner is a return home.
constexpr float kSamePositionSquared = 9.9999994e-11f;
}  // namespace

void GameManager::DropCarriedCollectibles(const Engine::SceneObject& carrier) {
    const Engine::Vec3 where = carrier.transform().position();
    for (const CarriedCollectible* carried : carrier.GetComponentsInChildren<CarriedCollectible>(true))
        AddBufferedCollectible(carried->CollectibleId(), where, 0);
}

void GameManager::OnCollectibleStateChanged(const Engine::ListChange<CollectibleState>& change) {
    if (change.index < 0 || change.index >= collects.Count()) return;
    const CollectibleState entry = collects[change.index];
    if (entry.objId == 0) return;
    const Engine::NetworkManager* net = networkManager();
    const Engine::NetworkObject* object = net ? net->FindSpawned(entry.objId) : nullptr;
    CarriedCollectible* collectible = object ? object->gameObject().GetComponent<CarriedCollectible>() : nullptr;
    if (!collectible) return;  // not (or no longer) here
    if (entry.targetId != 0) {
        collectible->Pickup(entry.targetId);
        return;
    }
    const Engine::Vec3 offset = entry.pos - collectible->HomePosition();
    if (glm::dot(offset, offset) < kSamePositionSquared)
        collectible->Return();
    else
        collectible->Drop(entry.pos);
}

}  // namespace Ruckmoor
