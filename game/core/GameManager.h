#pragma once
// The match manager of a match scene: teams, replicated team sizes, scores and carried-collectible
// states, the match settings, and the admission of every device's player. One per match scene;
// every device has its copy and only the server writes the replicated parts.
//   GameManager.cpp       the object, admission, team fill and spawn points
//   GameManagerMatch.cpp  scoring, the death screen and countdown, the end of the match, the
//                         carried collectibles, and the rules a host overrides for its run
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/net/NetComponent.h"
#include "engine/net/RemoteCall.h"
#include "engine/net/Replicated.h"
#include "engine/net/ReplicatedList.h"
#include "game/core/CollectibleState.h"
#include "game/core/Enums.h"
#include "game/core/MatchDisplayEvents.h"
#include "game/core/MatchMode.h"
#include "game/core/MatchRules.h"
#include "game/core/Team.h"

namespace Engine {
class Slider;
class Text;
}  // namespace Engine

namespace Ruckmoor {

class MatchCharacter;
class MatchHud;
class Player;
class UIGame;

class GameManager : public Engine::NetComponent {
public:
    static constexpr uint32_t kAddPlayerServerRpcId = 75840541;

    /// This device's own character, once it has one. The match itself reaches it as a
    /// MatchCharacter (LocalCharacter()); the layers above resolve the soldier.
    Engine::Handle<Player> localPlayer;
    GameMode gameMode = GameMode::TDM;  ///< the rule set of this match (the host's)
    /// The rule sets this arena is made for (it carries what each needs); the first is the
    /// arena's own, played when the host's stored mode is not among them.
    std::vector<GameMode> gameModes{GameMode::TDM};
    /// The rules `gameMode` changes: what scores, whether flags capture, what bots seek.
    const MatchMode& mode() const { return MatchMode::Of(gameMode); }
    bool friendlyFire = false;
    Engine::Handle<Engine::Slider> Slider22;  ///< the HUD's health bar of the local player
    Engine::Handle<Engine::Text> hudText;     ///< the HUD's text of the local player's name
    /// The HUD of this match scene, set by the HUD when it takes up the match (MatchHud::Follow);
    /// the match never calls it: it raises `display`.
    Engine::Handle<UIGame> ui;
    std::vector<Team> teams;
    Engine::ReplicatedList<int32_t> size{this};   ///< characters per team (humans and bots)
    Engine::ReplicatedList<int32_t> score{this};  ///< score per team
    Engine::ReplicatedList<CollectibleState> collects{this};
    int32_t maxScore = 50;
    int32_t respawnTime = 5;  ///< [Units: s]
    /// The server's maxScore, respawnTime and friendlyFire, which clients adopt at the spawn.
    Engine::Replicated<MatchRules> rules{this};
    /// What this match manager tells its HUD, as it tells it.
    MatchDisplayEvents display;

    /// Admission: the join message of the sender and its own client id. Runs on the server.
    Engine::ServerRpc<std::optional<Engine::Bytes>, uint64_t> AddPlayerServerRpc{
        this, kAddPlayerServerRpcId, Engine::RequireOwnership::No,
        [this](const Engine::RpcParams& p, const std::optional<Engine::Bytes>& data, uint64_t clientId) {
            AddPlayer(p.senderClientId, data, clientId);
        }};

    /// The match manager of the current scene on this device, or null.
    static GameManager* GetInstance();
    /// True when this device runs the server (as server or host).
    static bool isMaster();

    /// The team of that index. Throws std::out_of_range for a bad index.
    const Team& TeamAt(int index) const;
    /// The least-filled team; ties go to the lowest index.
    int GetTeamFill() const;
    /// A fresh random point of the team's spawn area. Throws std::out_of_range for a bad index.
    Engine::Vec3 GetSpawnPosition(int teamIndex) const;

    // ---- scoring, death display and game over (GameManagerMatch.cpp) ----
    /// Server: adds the points of the scoring table. Throws for a bad index.
    void AddScore(ScoreType type, int teamIndex);
    /// Some team has reached maxScore. Throws when the scores are fewer than the teams.
    bool IsGameOver() const;
    /// The device whose local player died: names the killer and starts the respawn countdown.
    void DisplayDeath();
    /// Every device: the winner, then the game-over menu, then the end of the session.
    void DisplayGameOver(int teamIndex);
    /// The index of the entry of `collects` for the collectible `id`, or none.
    std::optional<int> CollectibleIndex(uint64_t id) const;
    /// Server: rewrites the entry of `id` (or appends one) and returns its index.
    int AddBufferedCollectible(uint64_t id, Engine::Vec3 position, uint64_t tarId);
    /// Every device: passes a change of `collects` on to the collectible it names.
    void OnCollectibleStateChanged(const Engine::ListChange<CollectibleState>& change);
    /// Server: drops every collectible `carrier` holds where it stands.
    void DropCarriedCollectibles(const Engine::SceneObject& carrier);
    /// This device's own player was credited a kill: its HUD counter and its career rise.
    void CountCareerKill();

    /// The winner this device was told of, once the match is over here.
    std::optional<int> winner() const { return winner_; }
    /// [Units: s of game time] when this device learnt the match was over.
    float gameOverAt() const { return gameOverAt_; }
    /// The game-over menu has replaced the winner text (on the HUD, if there is one).
    bool GameOverMenuShown() const;
    /// The local player as the match sees it, or null.
    MatchCharacter* LocalCharacter() const;
    /// The HUD as the match sees it, or null.
    MatchHud* Hud() const;

    /// The session was shut down after the end of the match.
    bool NetworkClosedAfterGameOver() const { return networkClosed_; }

    void Awake() override;
    void OnDestroy() override;
    void OnNetworkSpawn() override;

    static void RegisterComponent();

private:
    void AddPlayer(uint64_t sender, const std::optional<Engine::Bytes>& data, uint64_t clientId);
    /// Creates the joiner's character; false when the join message is refused.
    bool Admit(const std::optional<Engine::Bytes>& data, uint64_t clientId);
    /// A remote joiner whose admission was refused gives its place back at once.
    void LetRefusedJoinerGo(uint64_t clientId);

    /// The server takes the scene's rules with the run's overrides; a client takes the server's.
    void AdoptMatchRules();
    /// Server: the stored game mode when this arena is made for it, otherwise the arena's own.
    GameMode PlayedMode() const;
    Engine::Routine SpawnRoutine();
    Engine::Routine GameOverRoutine();
    void ShowDeathText(const std::string& name, int teamIndex);
    void ShowGameOverMenu();

    Engine::RoutineHandle respawnCountdown_;
    std::optional<int> winner_;
    float gameOverAt_ = 0;
    bool gameOverMenuShown_ = false;
    bool networkClosed_ = false;
    Engine::SubscriptionId collectsSub_ = 0;
};

}  // namespace Ruckmoor
