#pragma once
// The soldier's guns: the standard rifle it always carries and the four switchable weapon models
// the special bullets show. Each is built under the soldier's weapon holder (the rifle's grip at
// the origin, the barrel along +z).
#include <array>
#include <span>

#include "game/combat/Weapons.h"
#include "game/content/ModelParts.h"

namespace Ruckmoor::WeaponModels {

/// Root part names, as the soldier's Player refers to them; the weapon table names the
/// switchable ones.
inline constexpr std::string_view rifle = "Rifle";
inline constexpr std::string_view special = kWeapons[1].model;  ///< bullet 1: the bouncing shot
inline constexpr std::string_view sgs = kWeapons[3].model;      ///< bullet 3: the fast drum gun
inline constexpr std::string_view ak47 = kWeapons[4].model;     ///< bullet 4
inline constexpr std::string_view sheller = kWeapons[5].model;  ///< bullet 5: the shoulder launcher

/// The guns a special bullet shows, hidden while the standard rifle is in hand: every model of
/// the weapon table, in its order.
inline constexpr auto switchable = [] {
    constexpr size_t count = [] {
        size_t n = 0;
        for (const Weapon& w : kWeapons) n += w.model.empty() ? 0 : 1;
        return n;
    }();
    std::array<std::string_view, count> models{};
    size_t n = 0;
    for (const Weapon& w : kWeapons)
        if (!w.model.empty()) models[n++] = w.model;
    return models;
}();

/// Rows to append to a model whose table has a part named `holder` ("Weapons" in the soldier).
std::span<const ModelPart> Rows();

}  // namespace Ruckmoor::WeaponModels
