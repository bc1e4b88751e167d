#pragma once
// The program's session manager: starts play by network mode, chooses and loads the match scene
// when this device hosts, builds the join message, limits the connected clients, reacts to
// connects and disconnects, and recovers from failed client starts by hosting a match of its
// own. It is also the instance handler of the player character templates. One per device; its
// object survives scene loads.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/net/InstanceHandler.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/Wire.h"
#include "game/core/Enums.h"
#include "net/MatchSession.h"
#include "net/online/OnlineMatchFlow.h"
#include "net/registry/BackupRegistry.h"

namespace Engine {
class NetworkManager;
class RelayTransport;
}  // namespace Engine

namespace Pairwell {
class Matchmaker;
}

namespace Ruckmoor {

class NetworkManagerCustom : public Engine::Component, public Engine::InstanceHandler, public MatchSession {
public:
    /// Settings key of the port a host listens on and clients connect to.
    static constexpr const char* kPortSetting = "net.port";
    /// Settings key of the match scene a host loads instead of a random pick among the
    /// candidates of its game mode (a dedicated host, tests); empty: the random pick.
    static constexpr const char* kSceneSetting = "match.scene";
    static constexpr uint16_t kDefaultPort = 7777;

    std::vector<const Engine::Template*> playerTemplates;  ///< indexed by the join message's templateId
    std::string onlineScene;                               ///< chosen by the last CreateMatch
    static constexpr int32_t maximumPlayers = 10;          ///< the host's own client counts
    /// Connections the host's transport holds: the players, and room for connections that have
    /// not said hello yet (let go after the session's hello time-out) or are being let go.
    static constexpr size_t kTransportPeers = 64;
    /// [Units: s of real time] a connected client not heard from for this long (the transport
    /// keeps live peers talking twice a second) has vanished; when the match is full its slot
    /// goes to a newcomer instead of waiting for the transport's own time-out.
    static constexpr double kVanishedAfter = 4.0;
    /// [Units: s of real time] a welcomed client that has not asked to play by then gives its
    /// place to a newcomer when the match is full; one that has not by kAdmissionTimeout leaves.
    static constexpr double kAdmissionGrace = 3.0;
    static constexpr double kAdmissionTimeout = 10.0;
    // BackUpIP, BackUpPort, currentIP and currentPort come with MatchSession
    Engine::RelayTransport* transport = nullptr;
    /// The matchmaking client on this object, when the scene gives it one.
    Engine::Handle<Pairwell::Matchmaker> matchmaker;

    static NetworkManagerCustom* GetInstance();

    static void StartMatch(NetworkMode mode);
    /// Chooses a match scene and starts hosting. Throws when the transport is not a relay.
    void CreateMatch() override;
    void HostQuit();
    /// Leaving a match: HostQuit, then the session manager's object goes (a fresh one comes with
    /// the menu scene). Never fails: errors of either step are swallowed.
    static void LeaveMatch();
    /// Starts a client of the match hosted at `host`:`port` through the relay transport; every
    /// way of joining (command line, LAN, online) comes through here. False when no client could
    /// be started (logged).
    bool JoinMatchAt(const std::string& host, uint16_t port) override;
    std::string StoredGameModeName() const override;
    std::optional<uint16_t> HostingPort() const override;
    bool HostsThroughRelay() const override;
    std::vector<uint8_t> EncodedJoinMessage() const override { return GetJoinMessage(); }
    /// The LAN search (a timed routine of this component): broadcast, join, or host after about
    /// eight seconds.
    Engine::Routine DiscoverNetwork();
    Pairwell::Matchmaker* MatchmakingClient() const override;
    bool HasHosted() const override;
    void SetHideBots(bool hide) override;
    void SetStartingClient(bool starting) override;
    void TellPlayer(const std::string& notice) override;

    // ---- online play (the flow and the registry client live in net/) ----
    void GetMatches() { online_.GetMatches(); }
    void OnMatchListReceived(bool success, const std::optional<std::vector<Pairwell::MatchPtr>>& matches) {
        online_.OnMatchListReceived(success, matches);
    }
    void JoinMatch(int32_t matchIndex) { online_.JoinMatch(matchIndex); }
    void OnJoinMatch(bool success, const Pairwell::MatchPtr& match) { online_.OnJoinMatch(success, match); }
    void OnMatchCreated(bool success, const Pairwell::MatchPtr& match) { online_.OnMatchCreated(success, match); }
    const std::vector<Pairwell::MatchPtr>& matchList() const { return online_.matchList(); }
    void GetAMatch() { StartRoutine(registry_.GetAMatch()); }
    void PostAMatch() override { StartRoutine(registry_.PostAMatch()); }
    /// The matchmaking connection has a first outcome and the backup host fetch has ended: an
    /// Online press now finds what there is to find.
    bool OnlineStartSettled();
    /// The "network" object of the report for the Online mode.
    nlohmann::json OnlineReport() const { return online_.Report(); }
    /// The encoded join message of this device. Throws when the stored character does not decrypt
    /// to a number or there is no encryptor.
    static Engine::Bytes GetJoinMessage();
    /// The relay transport's error hook.
    static void OnRelayErrors(const std::string& message);

    void OnStartServer();
    void OnClientConnect(Engine::ClientId clientId);
    void OnClientDisconnect(Engine::ClientId clientId);
    /// The instance handler's destroy: a player's character left the network.
    void OnClientDisconnect(Engine::NetworkObject* net);
    void OnServerPrepared(const std::string& relayAddress, uint16_t relayPort);

    // InstanceHandler
    Engine::NetworkObject* Instantiate(uint64_t ownerClientId, Engine::Vec3 position, Engine::Quat rotation) override;
    void Destroy(Engine::NetworkObject& object) override { OnClientDisconnect(&object); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// The scenes a match may load for a mode: those of the build list whose file name begins
    /// with the mode's name (extension dropped), then "Game".
    static std::vector<std::string> MatchSceneCandidates(const std::vector<Engine::SceneInfo>& buildList,
                                                         const std::string& modeName);

    static void RegisterComponent();

private:
    void AddNetworkManagerCallbacks();
    void RemoveNetworkManagerCallbacks();
    /// Publishes the number of connected clients with the hosted match; errors (no match yet) are
    /// ignored.
    /// Only an online match is listed with the matchmaker: a LAN or offline host never talks to it.
    void SetPlayerCount() {
        if (ListedWithMatchmaker()) online_.PublishPlayerCount();
    }
    /// The mode of the last StartMatch, else the stored one.
    NetworkMode PlayedNetworkMode() const;
    bool ListedWithMatchmaker() const { return PlayedNetworkMode() == NetworkMode::Online; }
    /// A LAN host answers searches, whichever path made it host (its own search, or taking over
    /// from a lost host).
    void AnswerLanSearches();
    /// Lets vanished clients go until `count` fits the cap or none is left; the new count.
    size_t MakeRoom(Engine::NetworkManager& net, Engine::ClientId newcomer, size_t count);
    Engine::NetworkManager& Session() const;

    Engine::RoutineHandle lanSearch_;  ///< a second LAN start replaces the running search
    std::optional<NetworkMode> playing_;  ///< the mode of the last StartMatch
    Engine::SubscriptionId startedSub_ = 0, connectSub_ = 0, disconnectSub_ = 0, failureSub_ = 0, preparedSub_ = 0;
    OnlineMatchFlow online_{*this};
    BackupRegistry registry_{*this};
    bool started_ = false;
};

}  // namespace Ruckmoor
