#pragma once
// The bullet templates, indexed as the soldier's `bullets`: 0 standard, 1 bouncing, 2 heavy
// (no switchable model), 3 SGS, 4 AK, 5 area shell. One table holds their numbers.
#include <array>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Template.h"

namespace Ruckmoor {

struct BulletTuning {
    std::string_view name;  ///< the template's name (and its pool's)
    float speed;            ///< [Units: world units/s]
    int damage;
    float despawnDelay;     ///< [Units: s]
    int bounce;
    int maxTargets;
    float explosionRange;   ///< [Units: world units]
    float radius;           ///< [Units: world units] trigger sphere and tracer width
    glm::vec4 color;        ///< the tracer's glow
};

inline constexpr std::array<BulletTuning, 6> kBulletTuning = {{
    {"Bullet", 22, 3, 1.0f, 0, 1, 1, 0.12f, {1.0f, 0.86f, 0.35f, 1}},
    {"BulletBounce", 18, 3, 1.6f, 2, 1, 1, 0.15f, {0.35f, 1.0f, 0.55f, 1}},
    {"BulletHeavy", 24, 5, 1.0f, 0, 1, 1, 0.14f, {0.75f, 0.85f, 1.0f, 1}},
    {"BulletSgs", 26, 2, 0.7f, 0, 1, 1, 0.10f, {1.0f, 0.55f, 0.15f, 1}},
    {"BulletAk", 30, 4, 1.0f, 0, 1, 1, 0.10f, {1.0f, 0.75f, 0.25f, 1}},
    {"BulletShell", 14, 4, 1.4f, 0, 3, 4, 0.22f, {1.0f, 0.3f, 0.2f, 1}},
}};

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
