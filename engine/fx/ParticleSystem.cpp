#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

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

void ParticleSystem::Update() { Simulate(device().time.deltaTime); }

void ParticleSystem::Emit(int count) {
    std::uniform_real_distribution<float> unit(-1, 1);
    const Vec3 origin = transform().position();
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        Vec3 dir(unit(rng_), unit(rng_), unit(rng_));
        const float len = glm::length(dir);
        dir = len > 1e-4f ? dir / len : Vec3(0, 1, 0);
        particles_.push_back({origin + dir * shapeRadius, dir * startSpeed, startColor, startSize, 0,
                              std::max(startLifetime, 0.001f)});
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    const Vec3 gravity(0, -9.81f * gravityModifier, 0);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (emitting_) {
        time_ += dt;
        emitDebt_ += rateOverTime * dt;
        const int due = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(due);
        Emit(due);
        if (time_ >= duration) {
            if (loop) {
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

void ParticleSystem::CollectBillboards(std::vector<Billboard>& out) const {
    for (const Particle& p : particles_) {
        glm::vec4 c = p.color;
        c.w *= 1 - p.age / p.lifetime;  // fade out over the particle's life
        out.push_back({p.position, p.size, c});
    }
}

}  // namespace Engine
