#pragma once
// The weapon power-up of the sheller's area shells (bullet type 5): the PowerupBullet rule under
// its own class, so templates and reports tell the weapons apart.
#include "game/collectibles/PowerupBullet.h"

namespace Ruckmoor {

class ShellerGunPowerupBullet : public PowerupBullet {};

}  // namespace Ruckmoor
