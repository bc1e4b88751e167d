#include "game/combat/Bullet.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/SceneObject.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/combat/HitCues.h"
#include "game/combat/Player.h"
#include "game/core/GameManager.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/Pool.h"
#include "game/presentation/PoolManager.h"

namespace Ruckmoor {

void Bullet::Awake() {
    myBody = gameObject().GetComponent<Engine::Rigidbody>();
    sphereCol = gameObject().GetComponent<Engine::SphereCollider>();
    maxBounce = bounce;
}

void Bullet::OnMessage(const Engine::Message& message) {
    if (message == kOnSpawn)
        OnSpawn();
    else if (message == kOnDespawn)
        OnDespawn();
}

void Bullet::OnSpawn() {
    if (myBody) myBody->velocity = transform().forward() * speed;
    PoolManager::Despawn(gameObject(), despawnDelay);
}

void Bullet::OnDespawn() {
    const Engine::Vec3 at = transform().position();
    if (explosionFX) PoolManager::Spawn(*explosionFX, at, transform().rotation());
    AudioManager::Play3D(explosionClip, at, 0);
    if (myBody) {
        myBody->velocity = Engine::Vec3(0);
        myBody->angularVelocity = Engine::Vec3(0);
    }
    bounce = maxBounce;
    if (!IsServer() || !IsSpawned()) return;
    // the other devices' pools keep their copies until their own return
    networkObject()->Despawn(true);
    owner = 0;  // unspawned now: the next shot's spawn must not carry this shooter
}

void Bullet::OnTriggerEnter(Engine::Collider& col) {
    if (!gameObject().activeInHierarchy()) return;  // returned by an earlier contact of this step
    Player* target = col.gameObject().GetComponent<Player>();
    if (target) {
        if (!HitsDirectly(*target)) return;
    } else {
        if (col.isTrigger) return;  // pickups, flags and spawn areas are no walls
        if (bounce >= 1 && Bounce()) return;
    }
    End(target);
}

Player* Bullet::Shooter() const {
    const Engine::NetworkManager* net = networkManager();
    const Engine::NetworkObject* shooter = net && owner != 0 ? net->FindSpawned(owner) : nullptr;
    return shooter ? shooter->gameObject().GetComponent<Player>() : nullptr;
}

bool Bullet::HitsDirectly(Player& target) {
    if (owner == 0) return false;  // not yet known here: characters are ignored
    if (target.NetworkObjectId() == owner || target.gameObject().IsDestroyed()) return false;
    const Player* shooter = Shooter();
    if (!shooter) return false;  // the shooter has left
    // a direct hit never harms a teammate, whatever the friendly-fire setting
    if (target.teamIndex == shooter->teamIndex) return false;
    const Engine::Vec3 at = transform().position();
    if (hitFX) PoolManager::Spawn(*hitFX, at, Engine::QuatIdentity());
    AudioManager::Play3D(hitClip, at, 0);
    target.killedBy = &shooter->gameObject();  // every device records it, the victim's own included
    HitCues::Of(device()).directHit.Invoke(*shooter, target, at, transform().forward());
    return true;
}

bool Bullet::Bounce() {
    const Engine::Vec3 forward = transform().forward();
    const float radius = sphereCol ? sphereCol->radius : 0.1f;
    // from a step behind, so the probe meets the wall's face rather than starting inside it
    const auto hit = Engine::PhysicsWorld::Current().SphereCast(transform().position() - forward, radius, forward, speed,
                                                                kWallMask, Engine::QueryTriggers::Ignore);
    if (!hit) return false;
    const Engine::Vec3 reflected = forward - 2 * glm::dot(forward, hit->normal) * hit->normal;
    transform().SetRotation(Engine::QuatLookRotation(reflected));
    OnSpawn();  // the new velocity, and one more timed return (the earliest still wins)
    AudioManager::Play3D(hitClip, transform().position(), 0);
    bounce = bounce - 1;
    return true;
}

void Bullet::End(Player* directHit) {
    // taken before the return, which forgets the shooter
    const uint64_t shooterId = owner;
    const Engine::Vec3 impact = transform().position();
    const std::vector<Player*> targets = IsServer() ? Targets(directHit, impact) : std::vector<Player*>{};
    // every device that sees the bullet end shows it ending there; only the server's return
    // despawns it on the network, and only the server deals damage
    PoolManager::Despawn(gameObject(), 0);
    for (Player* target : targets) target->TakeDamageServerRpc(damage, shooterId);
}

std::vector<Player*> Bullet::Targets(Player* directHit, Engine::Vec3 impact) const {
    std::vector<Player*> targets;
    if (directHit) targets.push_back(directHit);
    const Player* shooter = Shooter();
    if (maxTargets <= 1 || !shooter || static_cast<int>(targets.size()) >= maxTargets) return targets;
    for (Engine::Collider* col : Engine::PhysicsWorld::Current().OverlapSphere(impact, explosionRange, kCharacterMask)) {
        Player* target = col->gameObject().GetComponent<Player>();
        if (!target || std::find(targets.begin(), targets.end(), target) != targets.end() || IsFriendlyFire(*shooter, target))
            continue;
        targets.push_back(target);
        if (static_cast<int>(targets.size()) >= maxTargets) break;
    }
    return targets;
}

bool Bullet::IsFriendlyFire(const Player& origin, const Player* target) const {
    if (!target || target->gameObject().IsDestroyed()) return true;
    if (&target->gameObject() == &origin.gameObject()) return true;  // the shooter never hurts itself
    const GameManager* match = GameManager::GetInstance();
    const bool friendlyFire = match && match->friendlyFire;
    return !friendlyFire && origin.teamIndex.Value() == target->teamIndex.Value();
}

}  // namespace Ruckmoor
