#include "game/combat/PlayerBot.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkTransform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "game/combat/BotNames.h"
#include "game/combat/SoldierStates.h"
#include "game/core/GameManager.h"
#include "game/core/SessionFlags.h"
#include "game/presentation/PlayerNameText.h"

namespace Ruckmoor {

BotCensus& BotCensus::Current() { return Engine::Device::Current().Local<BotCensus>(); }

// down from the kill on the server (dead) and through its own death routine on every device
bool PlayerBot::IsAlive() const { return !isDead && !dead && gameObject().activeInHierarchy(); }

void PlayerBot::ToggleComponents(bool state) {
    if (auto* body = gameObject().GetComponent<Engine::Rigidbody>()) body->isKinematic = state;
    if (auto* collider = gameObject().GetComponent<Engine::Collider>()) collider->SetEnabled(state);
}

void PlayerBot::OnNetworkSpawn() {
    Player::OnNetworkSpawn();
    ++device().Local<BotCensus>().spawned;
}

void PlayerBot::Start() {
    agent = gameObject().GetComponent<Engine::NavMeshAgent>();
    if (Engine::NavMeshAgent* nav = agent.Get()) nav->speed = moveSpeed;
    if (const GameManager* match = GameManager::GetInstance()) {
        const int team = teamIndex;
        if (team >= 0 && team < static_cast<int>(match->teams.size()))
            for (const auto& r : renderers)
                if (Engine::MeshRenderer* renderer = r.Get())
                    renderer->material = match->teams[static_cast<size_t>(team)].material;
    }
    // the server walks the bot; other devices follow its transform synchroniser
    if (IsServer())
        TakeTheField();
    else if (Engine::NavMeshAgent* nav = agent.Get())
        nav->SetEnabled(false);
    OnHealthChange(health, health);
    OnShieldChange(shield, shield);
}

void PlayerBot::TakeTheField() {
    if (GameManager* match = GameManager::GetInstance()) {
        targetPoint = match->GetSpawnPosition(teamIndex);
        if (Engine::NavMeshAgent* nav = agent.Get()) nav->Warp(targetPoint);
    }
    const std::string name = DrawBotName(device().random);
    if (Engine::Text* text = label.Get()) ShowPlayerName(*text, name);
    myName = Engine::FixedText32(name);
    StartRoutine(DetectPlayers());
}

void PlayerBot::Update() {
    Player::Update();
    if (MatchOver()) {
        StopForGood();
        return;
    }
    if (Flags().hideBots) {
        Hide();
        return;
    }
    KeepWalkingPose();
    if (!isDead && IsServer()) Decide();
    // a bot aims with its whole body: the turret, and the muzzle on it, turn with it
    if (turret) turret->SetRotation(transform().rotation());
}

void PlayerBot::StopForGood() {
    if (Engine::NavMeshAgent* nav = agent.Get()) nav->Stop();
    StopAllRoutines();
    SetEnabled(false);
}

void PlayerBot::Hide() {
    // a carried flag falls where the bot stood before the bot goes
    if (GameManager* match = GameManager::GetInstance(); match && IsServer()) match->DropCarriedCollectibles(gameObject());
    ToggleComponents(false);
    if (Engine::Animator* a = anim.Get()) a->Play(SoldierStates::dead);
    isDead = true;
    hidden_ = true;
    ++device().Local<BotCensus>().hidden;
    Engine::LogInfo("Bot " + myName.Value().str() + " hides: a remote player has joined");
    gameObject().SetActive(false);  // for good: nothing brings a hidden bot back
}

void PlayerBot::KeepWalkingPose() {
    Engine::Animator* a = anim.Get();
    if (!a) return;
    const auto state = a->GetCurrentAnimatorStateInfo(0);
    if (!state.IsName(SoldierStates::walk) && !state.IsName(SoldierStates::dead)) a->Play(SoldierStates::walk);
}

Engine::Routine PlayerBot::Respawn(uint64_t senderId) {
    isDead = true;
    inRange.clear();
    if (Engine::NavMeshAgent* nav = agent.Get()) nav->Stop();
    killedBy.Reset();
    const Engine::NetworkManager* net = networkManager();
    if (const Engine::NetworkObject* shooter = senderId != 0 && net ? net->FindSpawned(senderId) : nullptr)
        killedBy = &shooter->gameObject();
    if (explosionFX)
        if (Engine::Animator* a = anim.Get()) a->Play(SoldierStates::dead);
    ShowDeath();
    ToggleComponents(false);
    if (Flags().hideBots) co_return;  // gone for good: not revived
    const GameManager* match = GameManager::GetInstance();
    co_await Engine::WaitForSeconds{static_cast<float>(match ? match->respawnTime : 0)};
    ToggleComponents(true);
    if (Engine::Animator* a = anim.Get()) a->Play(SoldierStates::walk);
    if (IsServer()) ReturnToSpawn();
    if (Engine::NavMeshAgent* nav = agent.Get()) nav->Resume();
    isDead = false;
}

void PlayerBot::ReturnToSpawn() {
    GameManager* match = GameManager::GetInstance();
    if (!match) return;
    targetPoint = match->GetSpawnPosition(teamIndex);
    Engine::NavMeshAgent* nav = agent.Get();
    if (!nav || !nav->Warp(targetPoint)) transform().SetPosition(targetPoint);
    if (auto* sync = gameObject().GetComponent<Engine::NetworkTransform>(); sync && sync->IsAuthority())
        sync->Teleport(transform().position(), transform().rotation(), transform().localScale());
    dead = false;  // hits count again
}

void PlayerBot::ApplyLifeOnSpawn() {
    // a device that joins while the bot is down sees it down; the bot's object stays active
    if (!dead) return;
    isDead = true;
    ToggleComponents(false);
    if (Engine::Animator* a = anim.Get()) a->Play(SoldierStates::dead);
}

void PlayerBot::Face(Engine::Vec3 target) {
    const Engine::Vec3 to = target - transform().position();
    if (to.x * to.x + to.z * to.z < 1e-10f) return;
    transform().SetRotation(Engine::QuatFromYaw(glm::degrees(std::atan2(to.x, to.z))));
}

}  // namespace Ruckmoor
