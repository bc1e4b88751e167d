#pragma once
// The weapon power-up of the fast-firing SGS drum gun (bullet type 3): the PowerupBullet rule under
// its own class, so templates and reports tell the weapons apart.
#include "game/collectibles/PowerupBullet.h"

namespace Ruckmoor {

class SgsPowerupBullet : public PowerupBullet {};

}  // namespace Ruckmoor
