#pragma once
// The weapon power-up of the AK's long magazine (bullet type 4): the PowerupBullet rule under
// its own class, so templates and reports tell the weapons apart.
#include "game/collectibles/PowerupBullet.h"

namespace Ruckmoor {

class AKPowerupBullet : public PowerupBullet {};

}  // namespace Ruckmoor
