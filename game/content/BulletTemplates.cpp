#include "game/content/BulletTemplates.h"

#include "engine/core/Device.h"
#include "engine/fx/MotionStreak.h"
#include "engine/net/NetworkObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/combat/Bullet.h"
#include "game/content/EffectTemplates.h"
#include "game/content/GameSounds.h"
#include "game/content/TemplateList.h"

namespace Ruckmoor {

namespace {
constexpr float kTracerSeconds = 0.1f;   ///< [Units: s] of flight the tracer streak spans

void BuildBullet(Engine::SceneObject& root, const BulletTuning& t) {
    root.SetLayer(kBulletLayer);
    root.AddComponent<Engine::NetworkObject>();
    root.AddComponent<Engine::Rigidbody>().isKinematic = false;  // flies by its velocity
    auto& sphere = root.AddComponent<Engine::SphereCollider>();
    sphere.isTrigger = true;
    sphere.radius = t.radius;
    auto& bullet = root.AddComponent<Bullet>();
    bullet.speed = t.speed;
    bullet.damage = t.damage;
    bullet.despawnDelay = t.despawnDelay;
    bullet.bounce = t.bounce;
    bullet.maxTargets = t.maxTargets;
    bullet.explosionRange = t.explosionRange;
    bullet.hitClip = GameSounds::Hit();
    bullet.hitFX = &HitSparksTemplate();
    // an area shell ends in a blast; the other bullets in a puff of sparks, without a sound
    const bool area = t.maxTargets > 1;
    bullet.explosionFX = area ? &ExplosionTemplate() : &HitSparksTemplate();
    if (area) bullet.explosionClip = GameSounds::Explosion();

    // a tracer: a glowing streak behind the bullet, as long as a few frames of its flight
    auto& tracer = root.device().CreateObject("Tracer", &root);
    tracer.SetLayer(kBulletLayer);
    auto& streak = tracer.AddComponent<Engine::MotionStreak>();
    streak.length = t.speed * kTracerSeconds;
    streak.width = t.radius * 2;
    streak.headSize = t.radius * 8;
    streak.color = t.color;
}
}  // namespace

const std::vector<const Engine::Template*>& BulletTemplates() {
    static const TemplateList bullets(kBulletTuning, BuildBullet);
    return bullets.all();
}

}  // namespace Ruckmoor
