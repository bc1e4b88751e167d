// Damage, death and respawn. The server keeps the books: shield and health, the kill and its
// credit, the end of the match, and the character's life as a replicated value that it sets at
// the kill and clears at the respawn. Every device shows the death and the return when the
// server's client call arrives; the owner of a human character follows its killer with the
// camera, counts down on its match manager and then asks the server to bring it back.
#include <stdexcept>

#include "engine/anim/Animator.h"
#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkTransform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "game/combat/LifeRules.h"
#include "game/combat/Player.h"
#include "game/combat/PoseGuard.h"
#include "game/combat/SoldierStates.h"
#include "game/core/GameManager.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/FollowTarget.h"
#include "game/presentation/ParticleColor.h"
#include "game/presentation/PoolManager.h"

namespace Ruckmoor {

namespace {
Player* CharacterWithId(const Engine::NetworkManager* net, uint64_t id) {
    const Engine::NetworkObject* object = net && id != 0 ? net->FindSpawned(id) : nullptr;
    return object ? object->gameObject().GetComponent<Player>() : nullptr;
}

// Places the owner's character; receivers snap to the new place instead of sliding there.
void PlaceCharacter(Player& player, Engine::Vec3 position) {
    auto* sync = player.gameObject().GetComponent<Engine::NetworkTransform>();
    if (sync && sync->IsAuthority())
        sync->Teleport(position, Engine::QuatIdentity(), player.transform().localScale());
    else
        player.transform().SetPositionAndRotation(position, Engine::QuatIdentity());
}
}  // namespace

// ---- the server's books -------------------------------------------------------------------------

void Player::ReceiveDamage(uint64_t sender, int32_t damage, uint64_t ownerId) {
    if (sender != Engine::kServerClientId) {
        LogRefusal(sender, "damage refused: only the server's own bullets deal it");
        return;
    }
    if (dead) return;  // down already: a later bullet of the same volley
    if (shield > 0) {
        shield = shield - 1;  // a shield point absorbs one whole hit, whatever its damage
        return;
    }
    health = health - damage;
    // nothing counts for anybody once the match is over
    if (Player* shooter = CharacterWithId(networkManager(), ownerId); shooter && shooter != this && !MatchOver())
        shooter->damageDealt = shooter->damageDealt + damage;
    if (health > 0) return;
    Die(ownerId);
}

void Player::Die(uint64_t ownerId) {
    GameManager* match = GameManager::GetInstance();
    if (!match) throw std::logic_error("a character died without a match manager");
    if (Engine::Animator* a = anim.Get()) a->Play(SoldierStates::dead);
    ResetWeapons();
    if (match->IsGameOver()) return;  // a lethal hit after the end changes nothing more
    deaths = deaths + 1;
    if (Player* killer = CharacterWithId(networkManager(), ownerId)) {
        match->AddScore(ScoreType::Kill, killer->teamIndex);
        if (killer != this) killer->kills = killer->kills + 1;
        if (match->IsGameOver()) {
            GameOverClientRpc(killer->teamIndex);
            return;  // the deciding kill: the victim stays where it fell and no respawn follows
        }
    }
    health = maxHealth;
    currentBullet = 0;  // the special model goes on every device through the change handler
    match->DropCarriedCollectibles(gameObject());
    dead = true;
    diedAt_ = device().time.time;
    // the shooter's id marks the call as a death on every device
    RespawnClientRpc(ownerId != 0 ? ownerId : NetworkObjectId());
}

void Player::RespawnClientRpc(uint64_t senderId) { respawnClientCall(senderId); }

void Player::ReceiveRespawnRequest(uint64_t sender) {
    GameManager* match = GameManager::GetInstance();
    if (!dead) return LogRefusal(sender, "respawn refused: the character is alive");
    if (!match || match->IsGameOver()) return LogRefusal(sender, "respawn refused: the match is over");
    const float due = diedAt_ + static_cast<float>(match->respawnTime);
    const float now = device().time.time;
    if (now >= due) return Respawn();
    // Early: a client whose clock runs ahead, or one that does not wait. The request is held
    // until it is due (never granted sooner), so an honest player is never left dead. The
    // match manager holds it: routines of a hidden character do not run.
    if (heldRespawn_.IsRunning()) return;
    heldRespawn_ = match->CallLater(due - now, [self = Engine::Handle<Player>(this)] {
        Player* player = self.Get();
        const GameManager* m = GameManager::GetInstance();
        if (player && player->dead && m && !m->IsGameOver()) player->Respawn();
    });
}

void Player::Respawn() {
    dead = false;
    if (auto* guard = gameObject().GetComponent<PoseGuard>()) guard->ExpectSpawnJump();
    RespawnClientRpc(0);
}

// ---- every device ---------------------------------------------------------------------------------

void Player::OnRespawnClientRpc(uint64_t senderId) {
    const bool dying = senderId != 0;
    Engine::SceneObject& body = gameObject();
    // set, never toggled: a device that joined in between already shows the character so
    if (body.activeSelf() != dying) return;
    body.SetActive(!dying);
    if (dying)
        ShowDeath();
    else
        killedBy.Reset();  // a hit from an earlier life names no killer
    if (!IsLocalPlayer()) return;
    if (dying)
        FollowKiller();
    else
        ResetPosition();
}

void Player::ApplyLifeOnSpawn() {
    if (dead) gameObject().SetActive(false);
}

void Player::ShowDeath() {
    const Engine::Vec3 at = transform().position();
    if (explosionFX)
        if (Engine::SceneObject* effect = PoolManager::Spawn(*explosionFX, at, transform().rotation()))
            if (auto* tint = effect->GetComponent<ParticleColor>())
                if (const GameManager* match = GameManager::GetInstance();
                    match && teamIndex >= 0 && teamIndex < static_cast<int>(match->teams.size()))
                    if (const auto& material = match->teams[static_cast<size_t>(teamIndex.Value())].material)
                        tint->SetColor(material->color);
    AudioManager::Play3D(explosionClip, at, 0);
}

void Player::OnGameOver(int32_t teamIndex) {
    if (GameManager* match = GameManager::GetInstance()) match->DisplayGameOver(teamIndex);
}

// ---- the owner ------------------------------------------------------------------------------------

void Player::FollowKiller() {
    if (FollowTarget* camera = camFollow.Get()) {
        // killed by area damage alone, never hit directly: the camera keeps its target
        if (Engine::SceneObject* killer = killedBy.Get()) camera->target = killer;
        camera->Realheight = LifeRules::killerCameraHeight;
        camera->HideMask(true);
    }
    GameManager* match = GameManager::GetInstance();
    if (!match) return;
    match->DisplayDeath();
    PlaceCharacter(*this, match->GetSpawnPosition(teamIndex));  // the hidden body waits at its spawn area
}

void Player::ResetPosition() {
    if (FollowTarget* camera = camFollow.Get()) {
        camera->Realheight = LifeRules::cameraHeight;
        camera->target = turret ? &turret->gameObject() : &gameObject();
        camera->HideMask(false);
    }
    GameManager* match = GameManager::GetInstance();
    if (match) PlaceCharacter(*this, match->GetSpawnPosition(teamIndex));  // a new point, not the one of the death
    if (Engine::Rigidbody* body = rb.Get()) {
        body->velocity = Engine::Vec3(0);
        body->angularVelocity = Engine::Vec3(0);
    }
    // both sticks let go: their outputs are zero and the move stick's release stops the walk
    if (match) match->display.localPlayerRespawned.Invoke();
}

}  // namespace Ruckmoor
