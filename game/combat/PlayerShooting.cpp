// Firing: the owner asks, the server decides. The owner keeps the fire interval of the weapon it
// shows and sends its muzzle's horizontal position; the server checks the request against its
// own view of the character, takes the bullet from its pool, spawns it owned by the shooter's
// client and has every device show the shot.
#include <unordered_map>

#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/net/NetworkObject.h"
#include "game/combat/Bullet.h"
#include "game/combat/Weapons.h"
#include "game/combat/Player.h"
#include "game/combat/ShotPosition.h"
#include "game/combat/SoldierStates.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/PoolManager.h"

namespace Ruckmoor {

namespace {
// When each client's refused calls were last written to the log, on this device.
struct RefusalLogTimes {
    std::unordered_map<uint64_t, float> lastLogged;  ///< [Units: s of real time]
};
}  // namespace

float Player::FireInterval() const {
    // the weapon whose model is in hand sets the pace; the standard rifle's without one
    for (const Engine::Handle<Engine::SceneObject>* model : SwitchableModels())
        if (const Engine::SceneObject* shown = model->Get(); shown && shown->activeSelf())
            if (const Weapon* weapon = FindWeapon(WeaponOfModel(shown->name()))) return weapon->fireInterval;
    return kWeapons[kStandardBullet].fireInterval;
}

void Player::ShootBegin() {
    if (!CanAct()) return;
    nextFire = device().time.time + PlayerRules::firstShotDelay;
}

void Player::ShootNow() {
    if (!CanAct()) return;
    if (Engine::Animator* a = anim.Get()) a->Play(SoldierStates::shoot);
    Shoot();
}

void Player::Shoot(Engine::Vec2) {
    if (!CanAct()) return;
    const float now = device().time.time;
    if (!(now > nextFire)) return;
    fireRate = FireInterval();
    nextFire = now + fireRate;
    if (!shotPos) return;
    const Engine::Vec3 muzzle = shotPos->position();
    ShootServerRpc(EncodeTenths(muzzle.x), EncodeTenths(muzzle.z));
    if (!IsServer()) ++tally_.shots;  // a client knows the shots it asked for; the server counts what it accepts
}

const char* Player::ShotRefusal() const {
    if (!IsAlive()) return "the shooter is dead";
    if (MatchOver()) return "the match is over";
    if (!serverFire_.Allows(device().time.time)) return "it comes sooner than the weapon fires";
    return nullptr;
}

void Player::ReceiveShot(uint64_t sender, int16_t xPos, int16_t zPos) {
    if (const char* why = ShotRefusal()) {
        ++tally_.refusedShots;
        LogRefusal(sender, std::string("shot refused: ") + why);
        return;
    }
    const int type = currentBullet;
    const Engine::Template* bulletTemplate =
        type >= 0 && type < static_cast<int>(bullets.size()) ? bullets[static_cast<size_t>(type)] : nullptr;
    if (!bulletTemplate || !shotPos || !turret) {
        Engine::LogWarning("Player " + myName.Value().str() + " has no bullet of type " + std::to_string(type),
                           gameObject().name());
        return;
    }
    const Engine::Vec3 server = shotPos->position();
    Engine::Vec3 reported(DecodeTenths(xPos), server.y, DecodeTenths(zPos));
    if (glm::length(reported - server) > PlayerRules::muzzleTolerance) {
        LogRefusal(sender, "muzzle reported far from the character; the server's own is used");
        reported = server;
    }
    const Engine::Vec3 start = server + (reported - server) * PlayerRules::muzzleBlend;
    Engine::SceneObject* instance = PoolManager::Spawn(*bulletTemplate, start, turret->rotation());
    if (!instance) return;  // a limited pool at its limit: the request is dropped
    auto* netObject = instance->GetComponent<Engine::NetworkObject>();
    if (!netObject) {
        Engine::LogError("Bullet template " + bulletTemplate->name() + " is not networked", gameObject().name());
        PoolManager::Despawn(*instance);
        return;
    }
    // the shooter rides in the spawn itself: every device knows it with the bullet's first frame
    if (auto* bullet = instance->GetComponent<Bullet>()) bullet->owner = NetworkObjectId();
    netObject->SpawnWithOwnership(OwnerClientId(), true);
    ++tally_.shots;
    const float now = device().time.time;
    serverFire_.Commit(now, FireInterval());
    if (type != kStandardBullet) {
        ammo = ammo - 1;
        if (ammo <= 0) {
            ResetWeapons();
            currentBullet = kStandardBullet;
        }
    }
    if (shotFX || shotClip) OnShotClientRpc();
}

void Player::ShowShot() {
    if (!shotPos) return;
    const Engine::Vec3 muzzle = shotPos->position();
    if (shotFX) PoolManager::Spawn(*shotFX, muzzle, Engine::QuatIdentity());
    if (shotClip) AudioManager::Play3D(shotClip, muzzle, PlayerRules::shotPitchVariation);
}

void Player::LogRefusal(uint64_t sender, const std::string& why) const {
    auto& times = device().Local<RefusalLogTimes>().lastLogged;
    const float now = device().time.realtimeSinceStartup;
    const auto it = times.find(sender);
    if (it != times.end() && now - it->second < PlayerRules::refusalLogInterval) return;
    times[sender] = now;
    Engine::LogWarning("Client " + std::to_string(sender) + ", " + myName.Value().str() + ": " + why,
                       gameObject().name());
}

}  // namespace Ruckmoor
