#include "game/combat/Bullet.h"

#include "engine/core/SceneObject.h"
#include "engine/net/NetworkObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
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
    if (myBody) {
        myBody->velocity = Engine::Vec3(0);
        myBody->angularVelocity = Engine::Vec3(0);
    }
    bounce = maxBounce;
    if (!IsServer() || !IsSpawned()) return;
    // the other devices' pools keep their copies until their own timed return
    networkObject()->Despawn(true);
    owner = 0;  // unspawned now: the next shot's spawn must not carry this shooter
}

}  // namespace Ruckmoor
