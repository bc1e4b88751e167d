#pragma once
// A health pack: heals up to `amount` hit points, never above full health. Not used up by a
// player at full health.
#include <cstdint>

#include "game/collectibles/Collectible.h"

namespace Ruckmoor {

class PowerupHealth : public Collectible {
public:
    int32_t amount = 5;  ///< hit points restored

    bool Apply(Player* player) override;
};

}  // namespace Ruckmoor
