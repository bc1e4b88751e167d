#include "game/collectibles/PowerupBullet.h"

#include "game/combat/Player.h"

namespace Ruckmoor {

bool PowerupBullet::Apply(Player* player) {
    if (!player || (player->currentBullet == bulletIndex && player->ammo == amount)) return false;
    player->currentBullet = bulletIndex;
    player->ammo = amount;
    return true;
}

}  // namespace Ruckmoor
