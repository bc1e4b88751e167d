#include "game/collectibles/PowerupShield.h"

#include "game/combat/Player.h"

namespace Ruckmoor {

bool PowerupShield::Apply(Player* player) {
    if (!player || player->shield == amount) return false;
    player->shield = amount;
    return true;
}

}  // namespace Ruckmoor
