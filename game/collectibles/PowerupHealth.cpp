#include "game/collectibles/PowerupHealth.h"

#include <algorithm>

#include "game/combat/Player.h"

namespace Ruckmoor {

bool PowerupHealth::Apply(Player* player) {
    if (!player || player->health == player->maxHealth) return false;
    player->health = std::min(player->maxHealth, player->health + amount);
    return true;
}

}  // namespace Ruckmoor
