#pragma once
// The networked component of every projectile template. The server takes a bullet from its pool
// and spawns it owned by the shooter's client; every device then flies its own copy: it bounces
// off walls while it has bounces left and shows its hits. Only the server deals damage, to the
// character hit directly and, for area bullets, to further characters around the impact.
//
// Contacts: a character (a Player on the collider's object) is hit unless it is the shooter or
// its teammate; a solid collider without a Player is a wall; trigger colliders (pickups, flags,
// spawn areas) let the bullet fly on. A bullet that ends returns to its pool at once on every
// device that sees the contact (the server's return also despawns it on the network); otherwise
// it returns `despawnDelay` seconds after its spawn.
#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Template.h"
#include "engine/net/NetComponent.h"
#include "engine/net/Replicated.h"

namespace Engine {
class Rigidbody;
class SphereCollider;
}  // namespace Engine

namespace Ruckmoor {

class Player;

class Bullet : public Engine::NetComponent {
public:
    static constexpr uint32_t kWallMask = 1;           ///< layer 0: the bounce probe's walls
    static constexpr uint32_t kCharacterMask = 256;    ///< layer 8: the characters of the area damage

    float speed = 10;          ///< [Units: world units/s] also the length of the bounce probe
    int32_t damage = 3;        ///< dealt to each damaged character
    float despawnDelay = 1;    ///< [Units: s] a flying bullet returns to its pool after this
    int32_t bounce = 0;        ///< bounces left
    int32_t maxTargets = 1;    ///< above 1 the bullet deals area damage
    float explosionRange = 1;  ///< [Units: world units] radius of the area damage
    Engine::AudioClipPtr hitClip;        ///< a character hit, and each bounce
    Engine::AudioClipPtr explosionClip;  ///< the return to the pool
    const Engine::Template* hitFX = nullptr;        ///< pooled, at a character hit
    const Engine::Template* explosionFX = nullptr;  ///< pooled, at the return to the pool
    Engine::Rigidbody* myBody = nullptr;          ///< own body, found at creation
    Engine::SphereCollider* sphereCol = nullptr;  ///< own collider, found at creation
    int32_t maxBounce = 0;                        ///< the template's `bounce`, restored at every return
    /// Network object id of the character that fired the bullet (0: not yet known).
    Engine::Replicated<uint64_t> owner{this, 0};

    /// Server: whether the area damage spares `target`: the shooter itself, a character that is
    /// gone, and the shooter's teammates unless the match has friendly fire.
    bool IsFriendlyFire(const Player& origin, const Player* target) const;

    void Awake() override;
    void OnMessage(const Engine::Message& message) override;
    void OnTriggerEnter(Engine::Collider& col) override;

private:
    void OnSpawn();
    void OnDespawn();
    /// The shooter, while it is still in the match.
    Player* Shooter() const;
    /// A direct hit on `target` counts (and shows); false when the bullet flies on.
    bool HitsDirectly(Player& target);
    /// Reflects the bullet off the wall ahead; false when the probe finds no surface.
    bool Bounce();
    /// The bullet ends here; on the server it damages `directHit` and, for area bullets, more.
    void End(Player* directHit);
    std::vector<Player*> Targets(Player* directHit, Engine::Vec3 impact) const;
};

}  // namespace Ruckmoor
