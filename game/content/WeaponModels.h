#pragma once
// The soldier's guns: the standard rifle it always carries and the four switchable weapon models
// the special bullets show. Each is built under the soldier's weapon holder (the rifle's grip at
// the origin, the barrel along +z).
#include <array>
#include <span>

#include "game/content/ModelParts.h"

namespace Ruckmoor::WeaponModels {

/// Root part names, as the soldier's Player refers to them.
inline constexpr std::string_view rifle = "Rifle";
inline constexpr std::string_view special = "SpecialWeapon";        ///< bullet 1: the bouncing shot
inline constexpr std::string_view sgs = "MachineGunSGS";            ///< bullet 3: the fast drum gun
inline constexpr std::string_view ak47 = "MachineGunAK47";          ///< bullet 4
inline constexpr std::string_view sheller = "MachineGunSheller";    ///< bullet 5: the shoulder launcher

/// The guns a special bullet shows, hidden while the standard rifle is in hand.
inline constexpr std::array<std::string_view, 4> switchable = {special, sgs, ak47, sheller};

/// Rows to append to a model whose table has a part named `holder` ("Weapons" in the soldier).
std::span<const ModelPart> Rows();

}  // namespace Ruckmoor::WeaponModels
