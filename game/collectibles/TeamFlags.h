#pragma once
// The team flags of the current device's match as it shows them: for the bots' capture-the-flag
// destinations (the enemy flag wherever it is, the own flag's home to carry it to) and for
// reports. Every device follows the same list, so a client sees what the server sees.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Transform.h"
#include "game/collectibles/CarryState.h"

namespace Ruckmoor {

class ObjectSpawner;
class Player;

struct FlagStatus {
    int teamIndex = -1;
    CarryState state = CarryState::Home;
    uint64_t carrierId = 0;     ///< network object id of the carrier; 0 unless carried
    Player* carrier = nullptr;  ///< the carrier's character, when this device has it
    Engine::Vec3 position{0};   ///< where the flag is now
    Engine::Vec3 home{0};       ///< its spawner's position
    const ObjectSpawner* spawner = nullptr;
};

/// The placed team flags, by team index.
std::vector<FlagStatus> TeamFlags();
/// The flag of `teamIndex`, or none.
std::optional<FlagStatus> TeamFlag(int teamIndex);

}  // namespace Ruckmoor
