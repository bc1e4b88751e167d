#pragma once
// The collectible templates: six power-ups and the two team flags. One table holds every number
// a spawn point needs: the rule's amount, the weapon's bullet type, the flag's team and the delay
// after which the spawner places a used power-up again or sends a dropped flag home.
#include <array>
#include <string_view>
#include <vector>

#include "engine/core/Template.h"
#include "game/combat/Weapons.h"

namespace Ruckmoor {

struct CollectibleTuning {
    std::string_view name;  ///< the template's name (and its pool's)
    int amount;             ///< hit points, shield hits or shots; 0 for flags
    int bulletIndex;        ///< the bullet type a weapon switches to; 0 for the others
    int teamIndex;          ///< a flag's team; -1 for power-ups
    int respawnTime;        ///< [Units: s] the spawner's delay
};

// Worth the detour: a soldier has 10 hit points and the standard gun deals 3 every 0.75 s.
inline constexpr std::array<CollectibleTuning, 2> kPowerupTuning = {{
    // name                     amount bullet team respawn
    {"PowerupHealth",            6,     0,    -1,  12},  // more than half a life back
    {"PowerupShield",            3,     0,    -1,  20},  // three whole hits absorbed
}};
inline constexpr std::array<CollectibleTuning, 2> kFlagTuning = {{
    {"FlagTeam0",                0,     0,    0,   20},  // dropped flags go home after this
    {"FlagTeam1",                0,     0,    1,   20},
}};
/// The weapons that a power-up hands out, in the weapon table's order.
inline constexpr size_t kWeaponPowerupCount = [] {
    size_t n = 0;
    for (const Weapon& w : kWeapons) n += w.powerup.empty() ? 0 : 1;
    return n;
}();

/// Every collectible: the power-ups, one per weapon a power-up hands out (its row of the weapon
/// table: name, shots, bullet type, respawn), then the flags.
inline constexpr auto kCollectibleTuning = [] {
    std::array<CollectibleTuning, kPowerupTuning.size() + kWeaponPowerupCount + kFlagTuning.size()> rows{};
    size_t n = 0;
    for (const CollectibleTuning& row : kPowerupTuning) rows[n++] = row;
    for (size_t type = 0; type < kWeapons.size(); ++type)
        if (const Weapon& w = kWeapons[type]; !w.powerup.empty())
            rows[n++] = {w.powerup, w.ammo, static_cast<int>(type), -1, w.powerupRespawnTime};
    for (const CollectibleTuning& row : kFlagTuning) rows[n++] = row;
    return rows;
}();

/// [Units: world units] radius of a pickup's trigger, and of a flag's
inline constexpr float kPowerupReach = 1.1f;
inline constexpr float kFlagReach = 1.2f;
/// The physics layer of collectibles: bullets pass through them and they ignore each other.
inline constexpr int kCollectibleLayer = 10;

/// The row of that template, or null.
const CollectibleTuning* FindCollectibleTuning(std::string_view name);
/// The eight templates, in table order.
const std::vector<const Engine::Template*>& CollectibleTemplates();
/// Registers the templates and the scene loader of spawn points:
///   {"type": "ObjectSpawner", "template": "PowerupHealth", "respawn": true, "respawnTime": 12}
/// ("respawn" defaults to true, "respawnTime" to the template's row).
void RegisterCollectibleContent();

}  // namespace Ruckmoor
