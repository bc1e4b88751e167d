#pragma once
// The pooled particle effects the soldiers and bullets show: "MuzzleFlash" at the gun on every
// shot, "HitSparks" where a bullet hits or bounces, "Explosion" where a bullet ends or a
// character dies. Each is a root with PoolParticle (it goes back to its pool once its last
// particle has faded) and one child per particle system; the explosion's fire and sparks take a
// team colour through its ParticleColor.
#include <string_view>
#include <vector>

#include "engine/core/Template.h"
#include "engine/render/RenderRegistry.h"

namespace Ruckmoor {

struct Rgba {
    float r, g, b, a;
};

/// How the particles of a system look and move over their lives (see ParticleSystem).
struct ParticleLook {
    Engine::BillboardShape shape;
    Engine::BillboardBlend blend;
    float whiteHot;   ///< how near white a newborn particle is
    float endSize;    ///< size at the end of life, times the start size
    Rgba endTint;     ///< colour at the end of life, times the start colour (alpha unused)
    float drag;       ///< [Units: 1/s]
    float variation;  ///< speed, size and lifetime drawn down to (1 - this) times their value
    float stretch;    ///< [Units: s] streaks along the flight
    float fadeIn;     ///< part of the life spent fading in
    bool upwardsOnly; ///< a dome over the floor instead of a sphere
};

using Engine::BillboardBlend;
using Engine::BillboardShape;
//                                  shape                 blend                    white endSz endTint                    drag  var   strch fadeIn up
inline constexpr ParticleLook kFlashLook{BillboardShape::Glow, BillboardBlend::Additive, 0.6f, 0.5f, {1, 0.7f, 0.4f, 1},      0,    0.3f, 0,     0,    false};
inline constexpr ParticleLook kSmokeLook{BillboardShape::Puff, BillboardBlend::Alpha,    0,    2.2f, {0.8f, 0.8f, 0.8f, 1},   2.5f, 0.4f, 0,     0.15f, false};
inline constexpr ParticleLook kSparkLook{BillboardShape::Spark, BillboardBlend::Additive, 0.5f, 0.6f, {1, 0.45f, 0.15f, 1},    1.5f, 0.5f, 0.035f, 0,    false};
inline constexpr ParticleLook kFireLook{BillboardShape::Glow, BillboardBlend::Additive,  0.7f, 1.6f, {0.9f, 0.35f, 0.12f, 1},  3.5f, 0.45f, 0,    0.05f, true};
inline constexpr ParticleLook kDustLook{BillboardShape::Puff, BillboardBlend::Alpha,     0,    2.5f, {0.9f, 0.88f, 0.85f, 1}, 3.0f, 0.5f, 0,     0.1f, true};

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
    ParticleLook look;
};

inline constexpr ParticleTuning kEffectParticles[] = {
    // effect         system    dur    life  speed size  colour                       rate burst grav   radius max tinted look
    {"MuzzleFlash", "Flash",  0.05f, 0.08f, 3.0f, 0.55f, {1.0f, 0.92f, 0.55f, 0.95f}, 0,  10, 0,     0.05f, 16, false, kFlashLook},
    {"MuzzleFlash", "Smoke",  0.10f, 0.50f, 0.9f, 0.30f, {0.75f, 0.75f, 0.72f, 0.3f}, 30, 2,  -0.05f, 0.05f, 8,  false, kSmokeLook},
    {"HitSparks",   "Flash",  0.05f, 0.10f, 0.0f, 0.70f, {1.0f, 0.85f, 0.5f, 0.9f},   0,  1,  0,     0.0f,  2,  false, kFlashLook},
    {"HitSparks",   "Sparks", 0.05f, 0.35f, 7.0f, 0.14f, {1.0f, 0.72f, 0.25f, 1.0f},  0,  16, 1.2f,  0.05f, 24, false, kSparkLook},
    {"HitSparks",   "Dust",   0.10f, 0.55f, 1.2f, 0.40f, {0.62f, 0.57f, 0.5f, 0.55f}, 20, 3,  -0.05f, 0.1f,  8,  false, kDustLook},
    {"Explosion",   "Fire",   0.30f, 0.60f, 6.0f, 0.90f, {1.0f, 0.55f, 0.15f, 0.9f},  30, 40, -0.1f,  0.4f,  80, true,  kFireLook},
    {"Explosion",   "Sparks", 0.20f, 0.80f, 10.f, 0.14f, {1.0f, 0.85f, 0.4f, 1.0f},   24, 24, 1.5f,  0.2f,  48, true,  kSparkLook},
    {"Explosion",   "Smoke",  0.60f, 1.40f, 2.5f, 1.20f, {0.3f, 0.3f, 0.3f, 0.55f},   8,  14, -0.15f, 0.5f,  40, false, kSmokeLook},
};

/// The systems of one effect, in table order.
std::vector<const ParticleTuning*> EffectParticles(std::string_view effect);
/// [Units: s] how long an effect stays out of its pool: until its last particle has faded.
float EffectReturnDelay(std::string_view effect);

const Engine::Template& MuzzleFlashTemplate();
const Engine::Template& HitSparksTemplate();
const Engine::Template& ExplosionTemplate();

}  // namespace Ruckmoor
