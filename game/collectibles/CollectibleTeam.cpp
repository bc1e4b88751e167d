#include "game/collectibles/CollectibleTeam.h"

#include "engine/core/Device.h"
#include "engine/render/MeshRenderer.h"
#include "game/collectibles/ObjectSpawner.h"
#include "game/combat/Player.h"
#include "game/core/GameManager.h"
#include "game/presentation/AudioManager.h"

namespace Ruckmoor {

void CollectibleTeam::OnNetworkSpawn() {
    Colorize(teamIndex);  // its own colour from the start, on every device
    ShowBase(true);
    Collectible::OnNetworkSpawn();
}

void CollectibleTeam::OnEnable() { device().Local<TeamFlagBoard>().Add(*this); }

void CollectibleTeam::OnDisable() { device().Local<TeamFlagBoard>().Remove(*this); }

Engine::Vec3 CollectibleTeam::FlagPosition() const { return transform().position(); }

bool CollectibleTeam::IsAtHome() const {
    const ObjectSpawner* owner = spawner.Get();
    return owner && owner->IsHome(transform().position());
}

bool CollectibleTeam::Apply(Player* player) {
    if (!player || carrierId != 0) return false;
    // no recolouring here: this runs on the server alone, and every device must show the same
    return player->teamIndex != teamIndex || !IsAtHome();
}

void CollectibleTeam::OnContact(Player* player) {
    if (!player || Capture(*player) || !Apply(player)) return;
    GameManager* match = GameManager::GetInstance();
    const ObjectSpawner* owner = spawner.Get();
    if (!match || !owner) return;
    const Engine::Vec3 home = owner->transform().position();
    if (player->teamIndex != teamIndex) {
        // an enemy takes it: every device attaches it above that player
        match->AddBufferedCollectible(NetworkObjectId(), home, player->NetworkObjectId());
        return;
    }
    // a team member touches it away from home: every device sends it back (a flag with no
    // entry has never left home, so nothing happens)
    if (match->CollectibleIndex(NetworkObjectId())) match->AddBufferedCollectible(NetworkObjectId(), home, 0);
}

bool CollectibleTeam::Capture(Player& player) {
    GameManager* match = GameManager::GetInstance();
    if (!match || !match->mode().HasFlags()) return false;
    if (player.teamIndex != teamIndex || carrierId != 0 || !IsAtHome()) return false;
    for (CollectibleTeam* carried : player.gameObject().GetComponentsInChildren<CollectibleTeam>()) {
        const ObjectSpawner* enemyHome = carried->spawner.Get();
        if (carried == this || carried->teamIndex == teamIndex || !enemyHome) continue;
        // the same end as a kill: nothing scores once the match is over, and the deciding
        // capture ends it on every device
        if (match->IsGameOver()) return true;
        match->AddScore(ScoreType::Capture, player.teamIndex);
        match->AddBufferedCollectible(carried->NetworkObjectId(), enemyHome->transform().position(), 0);
        if (match->IsGameOver()) player.GameOverClientRpc(player.teamIndex);
        return true;
    }
    return false;
}

void CollectibleTeam::Colorize(int index) {
    Engine::MeshRenderer* renderer = targetRenderer.Get();
    if (!renderer) return;
    const GameManager* match = GameManager::GetInstance();
    if (index < 0 || !match || index >= static_cast<int>(match->teams.size())) {
        if (baseMaterial) renderer->material = baseMaterial;
        return;
    }
    renderer->material = match->teams[static_cast<size_t>(index)].material;
}

void CollectibleTeam::ShowBase(bool shown) {
    if (Engine::SceneObject* disc = baseDisc.Get()) disc->SetActive(shown);
}

void CollectibleTeam::OnPickup() {
    Colorize(teamIndex);
    ShowBase(false);
}

void CollectibleTeam::OnDrop() {
    Colorize(teamIndex);
    ShowBase(true);
}

void CollectibleTeam::OnReturn() {
    Colorize(teamIndex);
    ShowBase(true);
}

void CollectibleTeam::OnCapture() {
    if (captureClip) AudioManager::Play3D(captureClip, transform().position(), 0);
}

}  // namespace Ruckmoor
