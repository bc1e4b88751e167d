#include "game/collectibles/TeamFlags.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkObject.h"
#include "game/collectibles/CollectibleTeam.h"
#include "game/collectibles/ObjectSpawner.h"
#include "game/combat/Player.h"

namespace Ruckmoor {

std::vector<FlagStatus> TeamFlags() {
    std::vector<FlagStatus> flags;
    const Engine::NetworkManager* net = Engine::NetworkManager::Current();
    for (const ObjectSpawner* spawner : ObjectSpawner::All()) {
        const Engine::SceneObject* obj = spawner->obj.Get();
        const CollectibleTeam* flag = obj ? obj->GetComponent<CollectibleTeam>() : nullptr;
        if (!flag) continue;
        FlagStatus status;
        status.teamIndex = flag->teamIndex;
        status.state = spawner->carryState();
        status.carrierId = spawner->carrier();
        const Engine::NetworkObject* carrier = net && status.carrierId ? net->FindSpawned(status.carrierId) : nullptr;
        status.carrier = carrier ? carrier->gameObject().GetComponent<Player>() : nullptr;
        status.position = obj->transform().position();
        status.home = spawner->transform().position();
        status.spawner = spawner;
        flags.push_back(status);
    }
    std::stable_sort(flags.begin(), flags.end(), [](const auto& a, const auto& b) { return a.teamIndex < b.teamIndex; });
    return flags;
}

std::optional<FlagStatus> TeamFlag(int teamIndex) {
    for (const FlagStatus& flag : TeamFlags())
        if (flag.teamIndex == teamIndex) return flag;
    return std::nullopt;
}

}  // namespace Ruckmoor
