#pragma once
// The networked component of every projectile template. The server takes a bullet from its pool
// and spawns it owned by the shooter's client; every device then flies its own copy and returns
// it to its pool after `despawnDelay` seconds.
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/core/Template.h"
#include "engine/net/NetComponent.h"
#include "engine/net/Replicated.h"

namespace Engine {
class Rigidbody;
class SphereCollider;
}  // namespace Engine

namespace Ruckmoor {

class Bullet : public Engine::NetComponent {
public:
    float speed = 10;          ///< [Units: world units/s] also the length of the bounce probe
    int32_t damage = 3;        ///< dealt to each damaged character
    float despawnDelay = 1;    ///< [Units: s] a flying bullet returns to its pool after this
    int32_t bounce = 0;        ///< bounces left
    int32_t maxTargets = 1;    ///< above 1 the bullet deals area damage
    float explosionRange = 1;  ///< [Units: world units] radius of the area damage
    Engine::AudioClipPtr hitClip;
    Engine::AudioClipPtr explosionClip;
    const Engine::Template* hitFX = nullptr;
    const Engine::Template* explosionFX = nullptr;
    Engine::Rigidbody* myBody = nullptr;          ///< own body, found at creation
    Engine::SphereCollider* sphereCol = nullptr;  ///< own collider, found at creation
    int32_t maxBounce = 0;                        ///< the template's `bounce`, restored at every return
    /// Network object id of the character that fired the bullet (0: not yet known).
    Engine::Replicated<uint64_t> owner{this, 0};

    void Awake() override;
    void OnMessage(const Engine::Message& message) override;

private:
    void OnSpawn();
    void OnDespawn();
};

}  // namespace Ruckmoor
