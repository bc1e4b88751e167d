#pragma once
// A shield: the player's shield becomes `amount` absorbed hits. It is set, not added to, so a
// larger shield is lowered to `amount`; a player whose shield is `amount` already leaves it.
#include <cstdint>

#include "game/collectibles/Collectible.h"

namespace Ruckmoor {

class PowerupShield : public Collectible {
public:
    int32_t amount = 3;  ///< hits the shield absorbs

    bool Apply(Player* player) override;
};

}  // namespace Ruckmoor
