#pragma once
// The bullet templates, one per weapon of the weapon table and in its order (the soldier's
// `bullets`): 0 standard, 1 bouncing, 2 heavy (no switchable model), 3 SGS, 4 AK, 5 area shell.
#include <vector>

#include "engine/core/Template.h"
#include "game/combat/Weapons.h"

namespace Ruckmoor {

/// A bullet's numbers are its weapon's row.
using BulletTuning = Weapon;
inline constexpr const std::array<Weapon, kWeapons.size()>& kBulletTuning = kWeapons;

/// [Units: s] the physics step bullets fly with, and the thinnest wall of the arenas
inline constexpr float kBulletPhysicsStep = 0.02f;
inline constexpr float kThinnestWall = 1.0f;  ///< [Units: world units]
// a bullet moves less than a wall's thickness per step, so no wall is skipped between contacts
static_assert([] {
    for (const auto& b : kBulletTuning)
        if (b.speed * kBulletPhysicsStep >= kThinnestWall) return false;
    return true;
}());

/// The physics layer of bullets; bullets ignore each other.
inline constexpr int kBulletLayer = 9;

/// The six templates, in index order (registered by RegisterGameTypes).
const std::vector<const Engine::Template*>& BulletTemplates();

}  // namespace Ruckmoor
