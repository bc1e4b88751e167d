/*
 * Simulates particles on the CPU and hands them to the renderer as billboards. Play seeds the
 * generator and emits the burst; Simulate then ages and moves the living, removes the expired and
 * emits what has fallen due. Look derives colour, size and alpha from a particle's age at drawing
 * time, so changes to those look settings reach live particles too.
 */
#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "engine/core/Device.h"

namespace Engine {

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

// the device calls these in turn, so an enabled system is never listed yet: no search of a list
// that holds every pooled effect
void ParticleSystem::OnEnable() { RenderRegistry::Of(device()).billboardSources.push_back(this); }
void ParticleSystem::OnDisable() { RemoveItem(RenderRegistry::Of(device()).billboardSources, static_cast<IBillboardSource*>(this)); }

void ParticleSystem::Play() {
    // Seeding must come before the burst, which already draws from the generator. Particles left
    // from an earlier play are not cleared.
    rng_.seed(randomSeed != 0 ? randomSeed : device().random.NextUInt());
    playing_ = emitting_ = true;
    time_ = 0;
    emitDebt_ = 0;
    Emit(burst);
}

void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    if (clear) Clear();
    playing_ = !particles_.empty();
}

void ParticleSystem::SetStartColor(glm::vec4 color) {
    startColor = color;
    for (Particle& p : particles_)
        if (p.age == 0) p.color = color;
}

void ParticleSystem::Update() { Simulate(device().time.deltaTime); }

void ParticleSystem::Emit(int count) {
    std::uniform_real_distribution<float> unit(-1, 1);
    std::uniform_real_distribution<float> fraction(0, 1);
    const Vec3 origin = transform().position();
    // Particles beyond maxParticles are dropped, not postponed.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        Vec3 dir(unit(rng_), unit(rng_), unit(rng_));
        const float len = glm::length(dir);
        // A near-zero vector has no usable direction, so it goes straight up instead of being
        // divided by its tiny length.
        dir = len > 1e-4f ? dir / len : Vec3(0, 1, 0);
        if (upwardsOnly) dir.y = std::abs(dir.y);
        const float speed = startSpeed * (1 - speedVariation * fraction(rng_));
        const float size = startSize * (1 - sizeVariation * fraction(rng_));
        const float lifetime = startLifetime * (1 - lifetimeVariation * fraction(rng_));
        particles_.push_back({origin + dir * shapeRadius, dir * speed, startColor, size, 0,
                              std::max(lifetime, 0.001f), fraction(rng_)});
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    const Vec3 gravity(0, -9.81f * gravityModifier, 0);
    // Exponential decay makes the drag independent of the frame rate: a drag of 2 over 0.5 s keeps
    // about 0.37 of the speed, in one step or many.
    const float keep = drag > 0 ? std::exp(-drag * dt) : 1.0f;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = p.velocity * keep + gravity * dt;
        p.position += p.velocity * dt;
    }
    // Removal comes before emission to free room under maxParticles. Those born below keep age 0
    // until the next step, which SetStartColor relies on.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (emitting_) {
        time_ += dt;
        // The fraction carries over between frames: 30 per second at 1/60 s adds 0.5, so one
        // particle appears every second frame.
        emitDebt_ += rateOverTime * dt;
        const int due = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(due);
        Emit(due);
        if (time_ >= duration) {
            if (loop) {
                // Keeps the overshoot, so 1.02 s in a 1 s cycle restarts at 0.02. The floor avoids
                // fmod by zero.
                time_ = std::fmod(time_, std::max(duration, 0.001f));
                Emit(burst);
            } else {
                emitting_ = false;
            }
        }
    }
    playing_ = emitting_ || !particles_.empty();
}

int ParticleSystem::BillboardLayer() const { return gameObject().layer(); }

Billboard ParticleSystem::Look(const Particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    Vec3 rgb = Vec3(p.color) * glm::mix(Vec3(1), endTint, t);
    // The square makes the white fade early: at half life a whiteHot of 0.8 mixes in only 0.2.
    const float cooling = (1 - t) * (1 - t);
    rgb = glm::mix(rgb, Vec3(1), whiteHot * cooling);
    float alpha = p.color.w * (1 - t);  // fade out over the particle's life
    if (fadeIn > 0 && t < fadeIn) alpha *= t / fadeIn;
    const float grown = 1 - (1 - t) * (1 - t);  // quick at first, as a puff spreads
    // With an endSizeScale of 3, half life has grown 0.75 of the way, giving 2.5 times the start
    // size.
    const float size = p.size * (1 + (endSizeScale - 1) * grown);
    return {p.position, size, glm::vec4(rgb, alpha), p.velocity * stretch, shape, blend, p.seed};
}

void ParticleSystem::CollectBillboards(std::vector<Billboard>& out) const {
    for (const Particle& p : particles_) out.push_back(Look(p));
}

}  // namespace Engine
