#pragma once
// The soldier: the character every human player (and, with its bot component, every bot) is made of.
#include "engine/core/Template.h"

namespace Ruckmoor {

/// Tuning of the soldier's body, in one place.
struct SoldierTuning {
    static constexpr float capsuleRadius = 0.5f;   ///< [Units: world units]
    static constexpr float capsuleHeight = 2.0f;   ///< [Units: world units] feet to head
    static constexpr float turretHeight = 1.4f;    ///< [Units: world units] the aiming upper part
    static constexpr float muzzleForward = 0.9f;   ///< [Units: world units] muzzle ahead of the turret
    static constexpr float transformSendRate = 30;  ///< [Units: states per second]
};

/// "Soldier": collider on layer "Player", kinematic body, transform synchroniser, Player.
const Engine::Template& SoldierTemplate();

}  // namespace Ruckmoor
