#pragma once
// The match manager of a match scene: teams, replicated team sizes, scores and carried-collectible
// states, the match settings, and the admission of every device's player. One per match scene;
// every device has its copy and only the server writes the replicated parts.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/net/NetComponent.h"
#include "engine/net/RemoteCall.h"
#include "engine/net/ReplicatedList.h"
#include "game/core/CollectibleState.h"
#include "game/core/Enums.h"
#include "game/core/Team.h"

namespace Engine {
class Slider;
class Text;
}  // namespace Engine

namespace Ruckmoor {

class Player;
class UIGame;

class GameManager : public Engine::NetComponent {
public:
    static constexpr uint32_t kAddPlayerServerRpcId = 75840541;

    Engine::Handle<Player> localPlayer;  ///< this device's own character, once it has one
    GameMode gameMode = GameMode::TDM;
    bool friendlyFire = false;
    Engine::Handle<Engine::Slider> Slider22;  ///< the HUD's health bar of the local player
    Engine::Handle<Engine::Text> hudText;     ///< the HUD's text of the local player's name
    Engine::Handle<UIGame> ui;                ///< the HUD of this match scene
    std::vector<Team> teams;
    Engine::ReplicatedList<int32_t> size{this};   ///< characters per team (humans and bots)
    Engine::ReplicatedList<int32_t> score{this};  ///< score per team
    Engine::ReplicatedList<CollectibleState> collects{this};
    int32_t maxScore = 50;
    int32_t respawnTime = 5;  ///< [Units: s]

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

    /// The least-filled team; ties go to the lowest index.
    int GetTeamFill() const;
    /// A fresh random point of the team's spawn area. Throws std::out_of_range for a bad index.
    Engine::Vec3 GetSpawnPosition(int teamIndex) const;

    /// Server: adds the points of the scoring table. Throws for a bad index.
    void AddScore(ScoreType type, int teamIndex);
    bool IsGameOver() const;
    /// Server: rewrites the entry of `id` (or appends one) and returns its index.
    int AddBufferedCollectible(uint64_t id, Engine::Vec3 position, uint64_t tarId);
    /// Every device: passes a change of `collects` on to the collectible it names.
    void OnCollectibleStateChanged(const Engine::ListChange<CollectibleState>& change);
    /// Server: drops every collectible `carrier` holds where it stands.
    void DropCarriedCollectibles(const Engine::SceneObject& carrier);

    void Awake() override;
    void OnDestroy() override;
    void OnNetworkSpawn() override;

    static void RegisterComponent();

private:
    /// Quits the match, drops the session manager and returns to the menu scene.
    void LeaveToMenu();
    void AddPlayer(uint64_t sender, const std::optional<Engine::Bytes>& data, uint64_t clientId);

    Engine::SubscriptionId collectsSub_ = 0;
};

}  // namespace Ruckmoor
