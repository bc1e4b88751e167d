// The second half of the match manager: the scoring table, the end of the match, the local
// player's death screen with its respawn countdown, the game-over sequence on every device, the
// replicated list of carried collectibles, and the rules the server passes to its clients.
#include <cmath>
#include <stdexcept>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkObject.h"
#include "game/core/CarriedCollectible.h"
#include "game/core/GameManager.h"
#include "game/core/MatchCharacter.h"
#include "game/core/MatchHud.h"
#include "game/core/PrefsKeys.h"

namespace Ruckmoor {

namespace {
constexpr float kWinnerShownFor = 3.0f;      ///< [Units: s] the winner text, before the menu
constexpr float kMenuBeforeShutdown = 1.0f;  ///< [Units: s] the menu, before the session ends
/// The engine's vector equality: a drop this close to the spawner is a return home.
constexpr float kSamePositionSquared = 9.9999994e-11f;
}  // namespace

// ---- scoring ------------------------------------------------------------------------------------

void GameManager::AddScore(ScoreType type, int teamIndex) {
    if (teamIndex < 0 || teamIndex >= score.Count())
        throw std::out_of_range("no score for team " + std::to_string(teamIndex));
    const int points = mode().PointsFor(type);
    if (points != 0) score.Set(teamIndex, score[teamIndex] + points);
}

bool GameManager::IsGameOver() const {
    for (int i = 0; i < static_cast<int>(teams.size()); ++i)
        if (score[i] >= maxScore) return true;
    return false;
}

void GameManager::AdoptMatchRules() {
    if (IsServer()) {
        const MatchRules scene{maxScore, respawnTime, friendlyFire, static_cast<int32_t>(PlayedMode())};
        rules = scene.WithOverrides(device().settings);
    } else if (const auto problem = rules.Value().Problem()) {
        Engine::LogError("The host's match rules are refused (" + *problem + "); the scene's stay", gameObject().name());
        return;
    }
    maxScore = rules.Value().maxScore;
    respawnTime = rules.Value().respawnTime;
    friendlyFire = rules.Value().friendlyFire;
    gameMode = static_cast<GameMode>(rules.Value().gameMode);
}

GameMode GameManager::PlayedMode() const {
    const int32_t stored = device().prefs.GetInt(PrefsKeys::gameMode, static_cast<int32_t>(GameMode::TDM));
    for (GameMode mode : gameModes)
        if (static_cast<int32_t>(mode) == stored) return mode;
    const GameMode own = gameModes.empty() ? gameMode : gameModes.front();
    Engine::LogWarning("The arena " + device().scenes.activeScene().name() + " is not made for " + GameModeName(stored) +
                           "; it is played as " + GameModeName(static_cast<int32_t>(own)),
                       gameObject().name());
    return own;
}

// ---- the local player's death -------------------------------------------------------------------

void GameManager::DisplayDeath() {
    const MatchCharacter* local = LocalCharacter();
    if (!local) throw std::logic_error("DisplayDeath: this device has no local player");
    const MatchCharacter* killer = local;
    if (const Engine::SceneObject* by = local->KilledBy()) {
        killer = by->GetComponent<MatchCharacter>();
        if (!killer) throw std::runtime_error("DisplayDeath: the killer " + by->name() + " is no character");
    }
    ShowDeathText(killer == local ? "YOURSELF" : killer->DisplayName(), killer->TeamOf());
    StopRoutine(respawnCountdown_);
    respawnCountdown_ = StartRoutine(SpawnRoutine());
}

void GameManager::ShowDeathText(const std::string& name, int teamIndex) {
    TeamAt(teamIndex);  // a killer of no team is an error, before anything is shown
    display.deathText.Invoke(name, teamIndex);
}

Engine::Routine GameManager::SpawnRoutine() {
    const Engine::Time& time = device().time;
    const float target = time.time + static_cast<float>(respawnTime);
    // the first look comes in the frame of the death: a wait of 0 asks for the respawn at once
    while (target - time.time > 0) {
        display.spawnDelay.Invoke(target - time.time);
        co_await Engine::NextFrame{};
    }
    display.deathCleared.Invoke();
    if (MatchCharacter* local = LocalCharacter()) local->AskForRespawn();
}

void GameManager::CountCareerKill() {
    display.careerKill.Invoke();
}

// ---- the end of the match -------------------------------------------------------------------------

void GameManager::DisplayGameOver(int teamIndex) {
    if (winner_) return;  // one end per match
    winner_ = teamIndex;
    gameOverAt_ = device().time.time;
    // a device without a player of its own (a server alone, or one still joining) skips the player's part
    if (MatchCharacter* local = LocalCharacter()) local->StopAtGameOver();
    if (teamIndex >= 0 && teamIndex < static_cast<int>(teams.size())) {
        display.gameOverText.Invoke(teamIndex);
    } else {
        Engine::LogError("The winner, team " + std::to_string(teamIndex) + ", is not a team of this scene",
                         gameObject().name());
    }
    StopRoutine(respawnCountdown_);  // no respawn is asked for after the end
    StartRoutine(GameOverRoutine());
}

Engine::Routine GameManager::GameOverRoutine() {
    co_await Engine::WaitForSeconds{kWinnerShownFor};
    ShowGameOverMenu();
    co_await Engine::WaitForSeconds{kMenuBeforeShutdown};
    if (Engine::NetworkManager* net = device().FindService<Engine::NetworkManager>()) net->Shutdown();
    networkClosed_ = true;
}

void GameManager::ShowGameOverMenu() {
    gameOverMenuShown_ = true;
    display.gameOverMenu.Invoke();
}

bool GameManager::GameOverMenuShown() const {
    const MatchHud* hud = Hud();
    return gameOverMenuShown_ || (hud && hud->GameOverMenuShown());
}

// ---- carried collectibles ---------------------------------------------------------------------

std::optional<int> GameManager::CollectibleIndex(uint64_t id) const {
    for (int i = 0; i < collects.Count(); ++i)
        if (collects[i].objId == id) return i;
    return std::nullopt;
}

int GameManager::AddBufferedCollectible(uint64_t id, Engine::Vec3 position, uint64_t tarId) {
    const int index = CollectibleIndex(id).value_or(collects.Count());
    const CollectibleState entry{id, tarId, position};
    if (index < collects.Count())
        collects.Set(index, entry);
    else
        collects.Add(entry);
    return index;
}

void GameManager::DropCarriedCollectibles(const Engine::SceneObject& carrier) {
    const Engine::Vec3 where = carrier.transform().position();
    for (const CarriedCollectible* carried : carrier.GetComponentsInChildren<CarriedCollectible>(true))
        AddBufferedCollectible(carried->CollectibleId(), where, 0);
}

void GameManager::OnCollectibleStateChanged(const Engine::ListChange<CollectibleState>& change) {
    if (change.index < 0 || change.index >= collects.Count()) return;
    const CollectibleState entry = collects[change.index];
    if (entry.objId == 0) return;
    const Engine::NetworkManager* net = networkManager();
    const Engine::NetworkObject* object = net ? net->FindSpawned(entry.objId) : nullptr;
    CarriedCollectible* collectible = object ? object->gameObject().GetComponent<CarriedCollectible>() : nullptr;
    if (!collectible) return;  // not (or no longer) here
    if (entry.targetId != 0) {
        collectible->Pickup(entry.targetId);
        return;
    }
    const Engine::Vec3 offset = entry.pos - collectible->HomePosition();
    if (glm::dot(offset, offset) < kSamePositionSquared)
        collectible->Return();
    else
        collectible->Drop(entry.pos);
}

}  // namespace Ruckmoor
