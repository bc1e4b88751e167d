#pragma once
// The weapons, one row each, by bullet type (the soldier's `currentBullet` and `bullets` index):
// the bullet it fires, the model it shows, how fast it fires and the power-up that hands it out.
// The shooter, the bullet templates, the power-ups and the models all read this table; a new
// weapon is one row here, its model's parts and its power-up's template.
//   0 standard rifle   1 bouncing special   2 heavy (no model, no power-up)
//   3 SGS drum gun     4 AK                 5 area-shell launcher
#include <array>
#include <string_view>

#include <glm/vec4.hpp>

namespace Ruckmoor {

struct Weapon {
    std::string_view name;  ///< the bullet template's name (and its pool's)
    /// The switchable model's root part in the soldier; empty: the standard rifle alone.
    std::string_view model;
    float fireInterval;     ///< [Units: s] between two shots while this weapon's model is shown
    // the bullet
    float speed;            ///< [Units: world units/s]
    int damage;
    float despawnDelay;     ///< [Units: s]
    int bounce;
    int maxTargets;
    float explosionRange;   ///< [Units: world units]
    float radius;           ///< [Units: world units] trigger sphere and tracer width
    glm::vec4 color;        ///< the tracer's glow
    // the power-up that hands it out (none for the rifle and the heavy bullet)
    std::string_view powerup;
    int ammo;               ///< shots the power-up gives
    int powerupRespawnTime;  ///< [Units: s] before its spawner places a used one again
};

// Worth the detour: a soldier has 10 hit points and the standard gun deals 3 every 0.75 s.
inline constexpr std::array<Weapon, 6> kWeapons = {{
    // name          model                 fire   speed dmg despawn bounce targets range radius glow
    //   power-up  ammo  respawn
    {"Bullet",       "",                   0.75f, 22,   3,  1.0f,   0,     1,      1,    0.12f, {1.0f, 0.86f, 0.35f, 1},
     "", 0, 0},
    {"BulletBounce", "SpecialWeapon",      0.75f, 18,   3,  1.6f,   2,     1,      1,    0.15f, {0.35f, 1.0f, 0.55f, 1},
     "PowerupBullet", 10, 20},            // bouncing shots
    {"BulletHeavy",  "",                   0.75f, 24,   5,  1.0f,   0,     1,      1,    0.14f, {0.75f, 0.85f, 1.0f, 1},
     "", 0, 0},
    {"BulletSgs",    "MachineGunSGS",      0.25f, 26,   2,  0.7f,   0,     1,      1,    0.10f, {1.0f, 0.55f, 0.15f, 1},
     "SgsPowerupBullet", 36, 25},         // nine seconds of fire at 0.25 s
    {"BulletAk",     "MachineGunAK47",     0.75f, 30,   4,  1.0f,   0,     1,      1,    0.10f, {1.0f, 0.75f, 0.25f, 1},
     "AKPowerupBullet", 18, 25},          // harder hits at the standard pace
    {"BulletShell",  "MachineGunSheller",  0.75f, 14,   4,  1.4f,   0,     3,      4,    0.22f, {1.0f, 0.3f, 0.2f, 1},
     "ShellerGunPowerupBullet", 6, 30},   // area shells that hurt up to three
}};

/// The standard rifle's bullet: needs no ammo, and a spent special weapon falls back to it.
inline constexpr int kStandardBullet = 0;

/// The row of bullet type `type`, or null for a type outside the table.
constexpr const Weapon* FindWeapon(int type) {
    return type >= 0 && type < static_cast<int>(kWeapons.size()) ? &kWeapons[static_cast<size_t>(type)] : nullptr;
}

/// The bullet type whose switchable model has root part `model`, or -1.
constexpr int WeaponOfModel(std::string_view model) {
    for (size_t i = 0; i < kWeapons.size(); ++i)
        if (!model.empty() && kWeapons[i].model == model) return static_cast<int>(i);
    return -1;
}

/// The bullet type the power-up template `powerup` hands out, or -1.
constexpr int WeaponOfPowerup(std::string_view powerup) {
    for (size_t i = 0; i < kWeapons.size(); ++i)
        if (!powerup.empty() && kWeapons[i].powerup == powerup) return static_cast<int>(i);
    return -1;
}

static_assert(kWeapons[kStandardBullet].model.empty() && kWeapons[kStandardBullet].powerup.empty(),
              "the standard rifle is always in hand and never handed out");
static_assert([] {
    for (const Weapon& w : kWeapons)
        if (!w.powerup.empty() && w.ammo <= 0) return false;
    return true;
}(), "a power-up hands out at least one shot");

}  // namespace Ruckmoor
