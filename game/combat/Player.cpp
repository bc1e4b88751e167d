#include "game/combat/Player.h"

#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/MessageBox.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/combat/SoldierStates.h"
#include "game/combat/Weapons.h"
#include "game/core/GameManager.h"
#include "game/presentation/FollowTarget.h"
#include "game/presentation/PlayerNameText.h"

namespace Ruckmoor {

void Player::Awake() {
    maxHealth = health.Value();
    health.OnValueChanged.Subscribe([this](const int32_t& o, const int32_t& n) { OnHealthChange(o, n); });
    shield.OnValueChanged.Subscribe([this](const int32_t& o, const int32_t& n) { OnShieldChange(o, n); });
    currentBullet.OnValueChanged.Subscribe([this](const int32_t& o, const int32_t& n) { OnBulletChange(o, n); });
    turretRotation.OnValueChanged.Subscribe([this](const int32_t& o, const int32_t& n) { OnTurretRotation(o, n); });
    kills.OnValueChanged.Subscribe([this](const int32_t& o, const int32_t& n) { OnKillsChange(o, n); });
}

void Player::OnNetworkSpawn() {
    StartRoutine(SetSyncVariables());
    OnHealthChange(health, health);
    OnShieldChange(shield, shield);
    // a device that joins late receives the current values without a change: show the weapon and
    // the aim at once
    OnBulletChange(currentBullet, currentBullet);
    OnTurretRotation(turretRotation, turretRotation);
    heldTurretRotation_ = turretRotation;
    walkedFrom_ = transform().position();
    if (IsLocalPlayer())
        OnStartLocalPlayer();
    else if (Engine::Animator* a = anim.Get())
        a->Play(SoldierStates::walk);
    ApplyLifeOnSpawn();
}

void Player::Update() {
    // the turret is the body's child: it turns with the body unless the aim turns it
    // the server counts every character's walk, a client its own soldier's
    if (IsSpawned() && (IsServer() || IsOwner())) CountWalk();
}

void Player::CountWalk() {
    const Engine::Vec3 here = transform().position();
    const float step = glm::length(Engine::Vec2(here.x - walkedFrom_.x, here.z - walkedFrom_.z));
    if (step <= PlayerRules::walkStepLimit) tally_.distanceWalked += step;
    walkedFrom_ = here;
}

void Player::TurnTurret(int yaw) {
    if (turret) turret->SetRotation(Engine::QuatFromYaw(static_cast<float>(yaw)));
}

bool Player::IsAlive() const { return !dead && gameObject().activeInHierarchy(); }

void Player::OnHealthChange(int32_t, int32_t) {
    if (Engine::Slider* bar = healthSlider.Get())
        bar->SetValue(maxHealth != 0 ? static_cast<float>(health.Value()) / static_cast<float>(maxHealth) : 0.0f);
}

void Player::OnShieldChange(int32_t, int32_t) {
    if (Engine::Slider* bar = shieldSlider.Get()) bar->SetValue(static_cast<float>(shield.Value()));
}

std::array<const Engine::Handle<Engine::SceneObject>*, 4> Player::SwitchableModels() const {
    return {&specialWeapon, &machineGun_ak47, &machineGun_sgs, &machineGun_sheller};
}

void Player::OnBulletChange(int32_t, int32_t newValue) {
    ResetWeapons();
    // the standard bullet, the heavy one and unknown types show no switchable model
    const Weapon* weapon = FindWeapon(newValue);
    if (!weapon || weapon->model.empty()) return;
    for (const Engine::Handle<Engine::SceneObject>* model : SwitchableModels())
        if (Engine::SceneObject* obj = model->Get(); obj && obj->name() == weapon->model) obj->SetActive(true);
}

void Player::ResetWeapons() {
    for (const Engine::Handle<Engine::SceneObject>* model : SwitchableModels())
        if (Engine::SceneObject* obj = model->Get()) obj->SetActive(false);
}

void Player::OnTurretRotation(int32_t, int32_t newValue) {
    if (IsLocalPlayer()) return;  // the owner turns its turret itself
    TurnTurret(newValue);
}

void Player::OnKillsChange(int32_t oldValue, int32_t newValue) {
    // the server's count is the one count: the HUD's counter, the career and the report follow it,
    // on the host for its own player and on each client for its own
    if (!IsLocalPlayer() || newValue <= oldValue) return;
    GameManager* match = GameManager::GetInstance();
    if (!match) return;
    for (int32_t k = oldValue; k < newValue; ++k) match->CountCareerKill();
}

Engine::Routine Player::SetSyncVariables() {
    while (myName.Value().empty()) co_await Engine::EndOfFrame{};
    GameManager* match = GameManager::GetInstance();
    const int team = teamIndex;
    if (match && team >= 0 && team < static_cast<int>(match->teams.size())) {
        for (const auto& r : renderers)
            if (Engine::MeshRenderer* renderer = r.Get()) renderer->material = match->teams[static_cast<size_t>(team)].material;
    } else {
        Engine::LogWarning("Player " + myName.Value().str() + ": team " + std::to_string(team) + " has no material",
                           gameObject().name());
    }
    if (Engine::Text* text = label.Get()) ShowPlayerName(*text, myName.Value().str());
    if (!IsLocalPlayer()) co_return;
    if (Engine::Text* text = label.Get()) text->SetEnabled(false);  // a player does not see its own label
    // the name is written after the spawn, so the HUD learns it here rather than at the binding
    if (match && match->localPlayer.Get() == this)
        if (Engine::Text* hud = match->hudText.Get()) ShowPlayerName(*hud, myName.Value().str());
}

void Player::OnStartLocalPlayer() {
    GameManager* match = GameManager::GetInstance();
    if (!match) {
        Engine::LogWarning("Player: no match manager to take control with", gameObject().name());
        return;
    }
    if (match->localPlayer) return;
    healthSlider = match->Slider22;
    OnHealthChange(health, health);  // the HUD bar shows this character from the start
    if (Engine::Text* hud = match->hudText.Get()) ShowPlayerName(*hud, myName.Value().str());
    if (Engine::Slider* overhead = HideHud.Get()) overhead->SetValue(0);
    match->localPlayer = this;
    if (Engine::Text* text = label.Get()) text->text.clear();
    rb = gameObject().GetComponent<Engine::Rigidbody>();
    BindCamera();
    match->display.localPlayerStarted.Invoke(gameObject());
}

std::string Player::DisplayName() const { return myName.Value().str(); }

int Player::TeamOf() const { return teamIndex; }

const Engine::SceneObject* Player::KilledBy() const { return killedBy.Get(); }

void Player::Admit(std::string_view name, int team) {
    myName = Engine::FixedText32(name);
    teamIndex = team;
}

void Player::AskForRespawn() { RespawnServerRpc(); }

void Player::StopAtGameOver() {
    SetEnabled(false);
    if (FollowTarget* camera = camFollow.Get()) camera->HideMask(true);
}

void Player::Retire() { SetEnabled(false); }

void Player::msgbox(const std::string& message) {
    messageBox = Engine::MessageBox::Find("MessageBox");
    Engine::MessageBox* box = messageBox.Get();
    if (!box) return;
    box->Show("", message, {"Ok"}, [](const std::string& answer) {
        // a plain notice: neither answer asks anything of the game
        if (answer == "Yes" || answer == "No") return;
    });
}

}  // namespace Ruckmoor
