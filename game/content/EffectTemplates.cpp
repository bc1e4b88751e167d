#include "game/content/EffectTemplates.h"

#include <algorithm>

#include "engine/core/Device.h"
#include "engine/fx/ParticleSystem.h"
#include "game/presentation/ParticleColor.h"
#include "game/presentation/PoolParticle.h"

namespace Ruckmoor {

std::vector<const ParticleTuning*> EffectParticles(std::string_view effect) {
    std::vector<const ParticleTuning*> out;
    for (const ParticleTuning& row : kEffectParticles)
        if (effect == row.effect) out.push_back(&row);
    return out;
}

float EffectReturnDelay(std::string_view effect) {
    float delay = 0;
    for (const ParticleTuning* row : EffectParticles(effect)) delay = std::max(delay, row->duration + row->lifetime);
    return delay;
}

namespace {
void ApplyLook(Engine::ParticleSystem& p, const ParticleLook& look) {
    p.shape = look.shape;
    p.blend = look.blend;
    p.whiteHot = look.whiteHot;
    p.endSizeScale = look.endSize;
    p.endTint = {look.endTint.r, look.endTint.g, look.endTint.b};
    p.drag = look.drag;
    p.speedVariation = p.sizeVariation = p.lifetimeVariation = look.variation;
    p.stretch = look.stretch;
    p.fadeIn = look.fadeIn;
    p.upwardsOnly = look.upwardsOnly;
}

void BuildEffect(Engine::SceneObject& root, std::string_view effect) {
    Engine::Device& device = root.device();
    std::vector<Engine::Handle<Engine::ParticleSystem>> tinted;
    for (const ParticleTuning* row : EffectParticles(effect)) {
        auto& child = device.CreateObject(row->system, &root);
        auto& p = child.AddComponent<Engine::ParticleSystem>();
        p.playOnAwake = false;  // every hand-out from the pool plays it
        p.duration = row->duration;
        p.startLifetime = row->lifetime;
        p.startSpeed = row->speed;
        p.startSize = row->size;
        p.startColor = glm::vec4(row->color.r, row->color.g, row->color.b, row->color.a);
        p.rateOverTime = row->rate;
        p.burst = row->burst;
        p.gravityModifier = row->gravity;
        p.shapeRadius = row->radius;
        p.maxParticles = row->maxParticles;
        ApplyLook(p, row->look);
        if (row->tinted) tinted.emplace_back(&p);
    }
    root.AddComponent<PoolParticle>().delay = EffectReturnDelay(effect);
    if (!tinted.empty()) root.AddComponent<ParticleColor>().particles = std::move(tinted);
}

}  // namespace

const Engine::Template& MuzzleFlashTemplate() {
    static const Engine::Template t("MuzzleFlash", [](Engine::SceneObject& root) { BuildEffect(root, "MuzzleFlash"); });
    return t;
}

const Engine::Template& HitSparksTemplate() {
    static const Engine::Template t("HitSparks", [](Engine::SceneObject& root) { BuildEffect(root, "HitSparks"); });
    return t;
}

const Engine::Template& ExplosionTemplate() {
    static const Engine::Template t("Explosion", [](Engine::SceneObject& root) { BuildEffect(root, "Explosion"); });
    return t;
}

}  // namespace Ruckmoor
