#include "game/combat/Player.h"

namespace Ruckmoor {

void Player::Awake() { maxHealth = health.Value(); }

}  // namespace Ruckmoor
