#pragma once
// The pooled particle effects the soldiers and bullets show: "MuzzleFlash" at the gun on every
// shot, "HitSparks" where a bullet hits or bounces, "Explosion" where a bullet ends or a
// character dies. Each is a root with PoolParticle (it goes back to its pool once its last
// particle has faded) and one child per particle system; the explosion's fire and sparks take a
// team colour through its ParticleColor.
#include <string_view>
#include <vector>

#include "engine/core/Template.h"

namespace Ruckmoor {

struct Rgba {
    float r, g, b, a;
};

/// One particle system of an effect; every number of every effect is in kEffectParticles.
struct ParticleTuning {
    const char* effect;    ///< the template it belongs to
    const char* system;    ///< the child object that holds it
    float duration;        ///< [Units: s] emitting time
    float lifetime;        ///< [Units: s] of each particle
    float speed;           ///< [Units: world units/s] outwards
    float size;            ///< [Units: world units]
    Rgba color;            ///< start colour; its alpha stays when the effect is tinted
    float rate;            ///< particles per second while emitting
    int burst;             ///< particles at once at the start
    float gravity;         ///< times 9.81 downwards (below 0: rises)
    float radius;          ///< [Units: world units] emission sphere
    int maxParticles;
    bool tinted;           ///< takes the team colour
};

inline constexpr ParticleTuning kEffectParticles[] = {
    // effect         system    dur    life  speed size  colour                       rate burst grav   radius max tinted
    {"MuzzleFlash", "Flash",  0.05f, 0.08f, 3.0f, 0.35f, {1.0f, 0.92f, 0.55f, 0.95f}, 0,  12, 0,     0.05f, 16, false},
    {"MuzzleFlash", "Smoke",  0.10f, 0.40f, 0.8f, 0.25f, {0.7f, 0.7f, 0.7f, 0.35f},   30, 2,  -0.05f, 0.05f, 8,  false},
    {"HitSparks",   "Sparks", 0.05f, 0.35f, 6.0f, 0.12f, {1.0f, 0.72f, 0.25f, 1.0f},  0,  16, 1.2f,  0.05f, 24, false},
    {"HitSparks",   "Dust",   0.10f, 0.50f, 1.0f, 0.30f, {0.6f, 0.55f, 0.5f, 0.4f},   20, 3,  -0.05f, 0.1f, 8,  false},
    {"Explosion",   "Fire",   0.30f, 0.60f, 5.0f, 0.70f, {1.0f, 0.55f, 0.15f, 0.9f},  30, 40, -0.1f, 0.4f,  80, true},
    {"Explosion",   "Sparks", 0.20f, 0.80f, 9.0f, 0.18f, {1.0f, 0.85f, 0.4f, 1.0f},   24, 24, 1.5f,  0.2f,  48, true},
    {"Explosion",   "Smoke",  0.60f, 1.40f, 1.5f, 1.10f, {0.3f, 0.3f, 0.3f, 0.6f},    8,  14, -0.15f, 0.5f, 40, false},
};

/// The systems of one effect, in table order.
std::vector<const ParticleTuning*> EffectParticles(std::string_view effect);
/// [Units: s] how long an effect stays out of its pool: until its last particle has faded.
float EffectReturnDelay(std::string_view effect);

const Engine::Template& MuzzleFlashTemplate();
const Engine::Template& HitSparksTemplate();
const Engine::Template& ExplosionTemplate();

}  // namespace Ruckmoor
