#pragma once
// A special weapon: the player fires bullet type `bulletIndex` for `amount` shots (its weapon
// model shows on every device). A player already holding this type with exactly `amount` shots
// leaves it; fewer shots are refilled, another special type is swapped out. The weapon kinds
// (AKPowerupBullet, SgsPowerupBullet, ShellerGunPowerupBullet) follow the same rule and differ
// only in their class and their templates.
#include <cstdint>

#include "game/collectibles/Collectible.h"

namespace Ruckmoor {

class PowerupBullet : public Collectible {
public:
    int32_t amount = 5;       ///< shots
    int32_t bulletIndex = 1;  ///< index into the player's bullet templates

    bool Apply(Player* player) override;
};

}  // namespace Ruckmoor
