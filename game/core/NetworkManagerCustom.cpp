#include "game/core/NetworkManagerCustom.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

#include "engine/core/DecimalText.h"
#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Utf8.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/RelayTransport.h"
#include "game/core/Encryptor.h"
#include "game/core/GameManager.h"
#include "game/core/JoinMessage.h"
#include "game/core/MatchCharacter.h"
#include "game/core/MatchNotices.h"
#include "game/core/PrefsKeys.h"
#include "game/core/SessionFlags.h"
#include "matchmaking/Matchmaker.h"
#include "engine/io/IoOperation.h"
#include "net/lan/LanSearch.h"
#include "net/lan/NetworkDiscovery.h"

namespace Ruckmoor {

namespace {
struct SessionSlot {
    Engine::Handle<NetworkManagerCustom> instance;
    SessionFlags flags;
};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A 16-bit signed decimal; surrounding white space and a leading sign are allowed.
int16_t ParseInt16(const std::string& text) {
    const std::optional<int> value = Engine::ParseDecimalInt(text);
    if (!value || *value < INT16_MIN || *value > INT16_MAX)
        throw std::invalid_argument("the stored character choice is not a 16-bit number");
    return static_cast<int16_t>(*value);
}
}  // namespace

SessionFlags& Flags() { return Engine::Device::Current().Local<SessionSlot>().flags; }

NetworkManagerCustom* NetworkManagerCustom::GetInstance() {
    return Engine::Device::Current().Local<SessionSlot>().instance.Get();
}

Engine::NetworkManager& NetworkManagerCustom::Session() const {
    Engine::NetworkManager* net = device().FindService<Engine::NetworkManager>();
    if (!net) throw std::runtime_error("this device has no network session");
    return *net;
}

void NetworkManagerCustom::Awake() {
    auto& slot = device().Local<SessionSlot>();
    if (NetworkManagerCustom* other = slot.instance.Get(); other && other != this) {
        device().Destroy(gameObject());  // one session manager per device: the newer copy goes
        return;
    }
    slot.instance = this;
    gameObject().DontDestroyOnLoad();
    if (!matchmaker) matchmaker = gameObject().GetComponent<Pairwell::Matchmaker>();
    registry_.Configure(device().settings);
}

Pairwell::Matchmaker* NetworkManagerCustom::MatchmakingClient() const { return matchmaker.Get(); }
bool NetworkManagerCustom::HasHosted() const { return Flags().isHost; }
void NetworkManagerCustom::SetHideBots(bool hide) { Flags().hideBots = hide; }
void NetworkManagerCustom::SetStartingClient(bool starting) { Flags().startingClient = starting; }
void NetworkManagerCustom::TellPlayer(const std::string& notice) { MatchNotices::Of(device()).Post(device(), notice); }

bool NetworkManagerCustom::OnlineStartSettled() {
    Pairwell::Matchmaker* m = matchmaker.Get();
    return started_ && (!m || m->HasConnectOutcome()) && !registry_.fetching();
}

void NetworkManagerCustom::Start() {
    if (GetInstance() != this) return;
    started_ = true;
    GetAMatch();
    Engine::NetworkManager& net = Session();
    failureSub_ = net.OnTransportFailure.Subscribe([] { Engine::LogInfo("####OnTransportFailure2"); });
    if (auto* relay = dynamic_cast<Engine::RelayTransport*>(net.transport())) relay->errorHook = &OnRelayErrors;
    AddNetworkManagerCallbacks();
}

void NetworkManagerCustom::AddNetworkManagerCallbacks() {
    Engine::NetworkManager* net = device().FindService<Engine::NetworkManager>();
    if (!net) return;
    RemoveNetworkManagerCallbacks();  // never doubled
    startedSub_ = net->OnServerStarted.Subscribe([this] { OnStartServer(); });
    connectSub_ = net->OnClientConnected.Subscribe([this](Engine::ClientId id) { OnClientConnect(id); });
    disconnectSub_ = net->OnClientDisconnected.Subscribe([this](Engine::ClientId id) { OnClientDisconnect(id); });
}

void NetworkManagerCustom::RemoveNetworkManagerCallbacks() {
    Engine::NetworkManager* net = device().FindService<Engine::NetworkManager>();
    if (!net) return;
    net->OnServerStarted.Unsubscribe(startedSub_);
    net->OnClientConnected.Unsubscribe(connectSub_);
    net->OnClientDisconnected.Unsubscribe(disconnectSub_);
    startedSub_ = connectSub_ = disconnectSub_ = 0;
}

void NetworkManagerCustom::OnDestroy() {
    if (GetInstance() != this) return;
    RemoveNetworkManagerCallbacks();
    if (Engine::NetworkManager* net = device().FindService<Engine::NetworkManager>()) {
        net->OnTransportFailure.Unsubscribe(failureSub_);
        if (auto* relay = dynamic_cast<Engine::RelayTransport*>(net->transport())) {
            relay->OnServerPrepared.Unsubscribe(preparedSub_);
            relay->errorHook = nullptr;
        }
        // the session outlives this object: it must not call back into it for the characters
        for (const Engine::Template* t : playerTemplates)
            if (t && net->FindInstanceHandler(t->id()) == this) net->RemoveInstanceHandler(t->id());
        // leaving a match destroys the session manager, which ends any running session
        if (net->IsListening()) net->Shutdown();
    }
    device().Local<SessionSlot>().instance.Reset();
}

void NetworkManagerCustom::StartMatch(NetworkMode mode) {
    NetworkManagerCustom* self = GetInstance();
    if (!self) throw std::runtime_error("StartMatch: there is no session manager");
    self->playing_ = mode;
    // online play goes through the relay when one is configured; LAN and offline play never do
    if (Engine::NetworkManager* net = self->device().FindService<Engine::NetworkManager>())
        if (auto* relay = dynamic_cast<Engine::RelayTransport*>(net->transport()))
            relay->AllowRelay(mode == NetworkMode::Online);
    switch (mode) {
        case NetworkMode::Online:
            self->GetMatches();
            break;
        case NetworkMode::LAN:
            self->StopRoutine(self->lanSearch_);
            self->lanSearch_ = self->StartRoutine(self->DiscoverNetwork());
            break;
        case NetworkMode::Offline:
            Flags().startingClient = false;
            self->CreateMatch();
            break;
    }
}

std::vector<std::string> NetworkManagerCustom::MatchSceneCandidates(const std::vector<Engine::SceneInfo>& buildList,
                                                                    const std::string& modeName) {
    std::vector<std::string> candidates;
    for (const auto& scene : buildList) {
        const size_t slash = scene.path.find_last_of('/');
        std::string file = slash == std::string::npos ? scene.path : scene.path.substr(slash + 1);
        if (file.rfind(modeName, 0) != 0) continue;
        const size_t dot = file.find_last_of('.');
        if (dot != std::string::npos && dot > 0) file.erase(dot);
        candidates.push_back(file);
    }
    candidates.push_back("Game");  // always a candidate, and the only one when nothing matches
    return candidates;
}

void NetworkManagerCustom::CreateMatch() {
    Engine::NetworkManager& net = Session();
    if (net.IsListening() && !net.ShutdownInProgress()) {
        // two recovery paths can both ask for a match; the first one already hosts
        Engine::LogWarning("CreateMatch: a session is already running; no second host is started");
        return;
    }
    const std::string modeName = StoredGameModeName();
    const std::vector<std::string> candidates = MatchSceneCandidates(device().scenes.buildList(), modeName);
    Flags().isHost = true;
    try {
        if (Pairwell::Matchmaker* m = matchmaker.Get(); m && m->IsReady()) m->gameObject().DontDestroyOnLoad();
    } catch (const std::exception&) {
    }
    onlineScene = candidates[static_cast<size_t>(device().random.Range(0, static_cast<int>(candidates.size())))];
    // drawn in any case, so a chosen scene leaves the random sequence of the run as it was
    if (const std::string chosen = device().settings.GetString(kSceneSetting); !chosen.empty()) {
        const auto& scenes = device().scenes.buildList();
        if (device().scenes.FindInBuildList(chosen) && scenes.front().name != chosen)
            onlineScene = chosen;
        else
            Engine::LogError("CreateMatch: scene \"" + chosen + "\" is no match scene of the build list; " + onlineScene +
                             " is played");
    }

    transport = dynamic_cast<Engine::RelayTransport*>(net.transport());
    if (!transport) throw std::runtime_error("CreateMatch: the configured transport is not a relay transport");
    const int port = device().settings.GetInt(kPortSetting, kDefaultPort);
    transport->config().listenPort = static_cast<uint16_t>(port);
    transport->config().maxPeers = kTransportPeers;
    transport->SetConnection("127.0.0.1", static_cast<uint16_t>(port));
    transport->OnServerPrepared.Unsubscribe(preparedSub_);
    preparedSub_ = transport->OnServerPrepared.Subscribe(
        [this](const std::string& address, uint16_t relayPort) { OnServerPrepared(address, relayPort); });
    if (net.StartHost()) return;
    if (port == 0) {
        Engine::LogError("CreateMatch: the host could not be started");
        return;
    }
    // another program holds the port: a match on any free port still starts (LAN answers and
    // online announcements carry the port the host has)
    Engine::LogWarning("CreateMatch: port " + std::to_string(port) + " is taken; hosting on a free port instead");
    PostMatchNotice(NoticeTexts::portTaken);
    transport->config().listenPort = 0;
    transport->SetConnection("127.0.0.1", 0);
    if (!net.StartHost()) Engine::LogError("CreateMatch: the host could not be started");
}

std::string NetworkManagerCustom::StoredGameModeName() const {
    return GameModeName(device().prefs.GetInt(PrefsKeys::gameMode));
}

std::optional<uint16_t> NetworkManagerCustom::HostingPort() const {
    const Engine::NetworkManager* net = device().FindService<Engine::NetworkManager>();
    if (!net || !net->IsServer() || !net->transport() || !net->transport()->running()) return std::nullopt;
    return net->transport()->boundPort();
}

bool NetworkManagerCustom::HostsThroughRelay() const {
    const Engine::NetworkManager* net = device().FindService<Engine::NetworkManager>();
    const auto* relay = net ? dynamic_cast<const Engine::RelayTransport*>(net->transport()) : nullptr;
    return relay && net->IsServer() && relay->relayStatus().relayed;
}

Engine::Routine NetworkManagerCustom::DiscoverNetwork() { return LanSearch(gameObject(), *this); }

bool NetworkManagerCustom::JoinMatchAt(const std::string& host, uint16_t port) {
    Engine::NetworkManager& net = Session();
    transport = dynamic_cast<Engine::RelayTransport*>(net.transport());
    if (!transport) {
        Engine::LogError("JoinMatchAt: the configured transport is not a relay transport");
        return false;
    }
    transport->SetConnection(host, port);
    if (net.StartClient()) return true;
    Engine::LogError("Could not start a client to " + host + ":" + std::to_string(port));
    return false;
}

void NetworkManagerCustom::OnStartServer() {
    Engine::NetworkManager& net = Session();
    net.admissionTimeout = kAdmissionTimeout;
    for (const Engine::Template* t : playerTemplates)
        if (t) net.AddInstanceHandler(t->id(), this);
    AnswerLanSearches();
    net.LoadScene(onlineScene);
}

void NetworkManagerCustom::OnClientConnect(Engine::ClientId clientId) {
    Engine::NetworkManager& net = Session();
    if (!net.IsServer()) {
        if (clientId != 0) Flags().hideBots = true;
        online_.OnClientEntered();
        return;
    }
    // on the host the bots hide once a remote player is admitted (GameManager), not at a hello
    size_t count = net.ConnectedClientIds().size();
    if (count > static_cast<size_t>(maximumPlayers)) count = MakeRoom(net, clientId, count);
    if (count > static_cast<size_t>(maximumPlayers)) {
        net.DisconnectClient(clientId);  // its disconnect publishes the count, which stays as it was
        return;
    }
    SetPlayerCount();
}

size_t NetworkManagerCustom::MakeRoom(Engine::NetworkManager& net, Engine::ClientId newcomer, size_t count) {
    for (Engine::ClientId id : net.ConnectedClientIds()) {
        if (count <= static_cast<size_t>(maximumPlayers)) break;
        if (id == newcomer) continue;
        const std::optional<double> silent = net.SecondsSinceHeardFrom(id);
        const std::optional<double> waiting = net.PlayerObjectOf(id) ? std::nullopt : net.SecondsSinceWelcomed(id);
        if (silent && *silent >= kVanishedAfter) {
            Engine::LogInfo("Client " + std::to_string(id) + " has not been heard from for " +
                            std::to_string(static_cast<int>(*silent)) + " s; its place goes to client " +
                            std::to_string(newcomer));
        } else if (waiting && *waiting >= kAdmissionGrace) {
            // said hello and nothing more: a place is for a player, not for a connection
            Engine::LogInfo("Client " + std::to_string(id) + " has not asked to play in " +
                            std::to_string(static_cast<int>(*waiting)) + " s; its place goes to client " +
                            std::to_string(newcomer));
        } else {
            continue;
        }
        net.DisconnectClient(id);
        --count;
    }
    return count;
}

void NetworkManagerCustom::OnClientDisconnect(Engine::ClientId clientId) {
    Engine::NetworkManager& net = Session();
    if (clientId == 0 && !net.IsConnectedClient()) {
        Engine::LogInfo(
            "Timeout: did not find any matches on the Master Client we are connecting to. Creating our own room...");
        net.Shutdown();
        PostMatchNotice(NoticeTexts::joinFailed);
        CallLater(1.0f, [this] { CreateMatch(); });
        Flags().hideBots = false;  // this device falls back to hosting its own match
        return;
    }
    // the end of a match shuts every session down: that disconnect is expected
    if (const GameManager* match = GameManager::GetInstance(); match && match->GameOverMenuShown()) return;
    if (clientId == 0) {
        const std::optional<double> silent = net.SecondsSinceHeardFromServer();
        Engine::LogInfo(std::string("The connection to the host ended ") +
                        (net.HostSaidGoodbye() ? "with its goodbye" : "without a goodbye") + "; last heard from it " +
                        (silent ? std::to_string(static_cast<int>(*silent * 1000)) + " ms" : std::string("never")) + " before");
        PostMatchNotice(net.HostSaidGoodbye() ? NoticeTexts::hostLeft : NoticeTexts::hostLost);
        CallLater(1.0f, [this] { CreateMatch(); });
        Flags().hideBots = false;
    }
    // the network layer no longer counts the client that left
    if (net.IsServer()) {
        Engine::LogInfo("Client " + std::to_string(clientId) + " has left the match");
        SetPlayerCount();
    }
}

void NetworkManagerCustom::OnClientDisconnect(Engine::NetworkObject* net) {
    if (!net || !net->IsPlayerObject()) return;
    Engine::SceneObject& character = net->gameObject();
    MatchCharacter* player = character.GetComponent<MatchCharacter>();
    // after the end of the match (players leave, the session ends and takes every character
    // away) the teams stay as the match left them
    GameManager* match = GameManager::GetInstance();
    const bool matchLeft = !Session().IsServer() || (match && match->winner().has_value());
    if (match && player && !matchLeft) {
        match->DropCarriedCollectibles(character);  // a carried flag falls where its carrier stood
        const int team = player->TeamOf();
        if (team >= 0 && team < match->size.Count()) match->size.Set(team, match->size[team] - 1);
    }
    try {
        if (net->IsSpawned()) net->Despawn(false);
    } catch (const std::exception&) {
        // the network layer may already have despawned it
    }
    if (player) player->Retire();
    character.SetActive(false);
    SetPlayerCount();
}

NetworkMode NetworkManagerCustom::PlayedNetworkMode() const {
    const int stored = device().prefs.GetInt(PrefsKeys::networkMode, static_cast<int>(NetworkMode::Online));
    return playing_.value_or(static_cast<NetworkMode>(stored));
}

void NetworkManagerCustom::AnswerLanSearches() {
    if (PlayedNetworkMode() != NetworkMode::LAN) return;
    auto* discovery = gameObject().GetComponent<NetworkDiscovery>();
    if (!discovery || discovery->IsServer()) return;
    try {
        if (discovery->IsRunning()) discovery->StopDiscovery();
        discovery->StartAsServer();
    } catch (const Engine::SocketError& e) {
        Engine::LogError(std::string("LAN discovery: this match cannot be found by others: ") + e.what());
    }
}

void NetworkManagerCustom::OnServerPrepared(const std::string& relayAddress, uint16_t relayPort) {
    online_.OnServerPrepared(relayAddress, relayPort, ListedWithMatchmaker());
}

void NetworkManagerCustom::Update() {
    SessionFlags& flags = Flags();
    if (!flags.weHaveHostConnectErrors) return;
    Engine::NetworkManager& net = Session();
    if (net.ShutdownInProgress()) return;
    flags.weHaveHostConnectErrors = false;
    PostMatchNotice(NoticeTexts::joinFailed);
    CreateMatch();
    flags.hideBots = false;
}

void NetworkManagerCustom::OnRelayErrors(const std::string& message) {
    Engine::LogError("##ERROR INTERCEPTED## " + message);
    const std::string lower = Lower(message);
    SessionFlags& flags = Flags();
    if ((lower.find("no response received from host") != std::string::npos ||
         lower.find("bad request") != std::string::npos) &&
        flags.startingClient) {
        flags.startingClient = false;
        if (Engine::NetworkManager* net = Engine::NetworkManager::Current()) net->Shutdown(true);
        flags.weHaveHostConnectErrors = true;
    }
}

void NetworkManagerCustom::HostQuit() {
    if (Flags().isHost) {
        if (Pairwell::Matchmaker* m = matchmaker.Get()) m->DestroyMatch();
        return;
    }
    if (Engine::NetworkManager* net = device().FindService<Engine::NetworkManager>()) net->Shutdown();
}

void NetworkManagerCustom::LeaveMatch() {
    try {
        if (NetworkManagerCustom* session = GetInstance()) {
            session->HostQuit();
            session->device().Destroy(session->gameObject());
        }
    } catch (const std::exception& e) {
        Engine::LogInfo(std::string("Leaving the match: ") + e.what());  // the menu is loaded in any case
    }
}

Engine::Bytes NetworkManagerCustom::GetJoinMessage() {
    Engine::Device& device = Engine::Device::Current();
    JoinMessage message;
    message.templateId = ParseInt16(Encryptor::Decrypt(device.prefs.GetString(PrefsKeys::activeTank)));
    message.playerName = Engine::CleanName(device.prefs.GetString(PrefsKeys::playerName));
    return EncodeJoinMessage(message);
}

Engine::NetworkObject* NetworkManagerCustom::Instantiate(uint64_t ownerClientId, Engine::Vec3 position,
                                                        Engine::Quat rotation) {
    Engine::LogInfo("###Instantiate " + std::to_string(ownerClientId));
    if (playerTemplates.empty() || !playerTemplates[0]) return nullptr;
    Engine::SceneObject& copy = device().Instantiate(*playerTemplates[0], position, rotation);
    return copy.GetComponent<Engine::NetworkObject>();
}

void NetworkManagerCustom::RegisterComponent() {
    Engine::ComponentFactory::Register("NetworkManagerCustom", [](Engine::SceneObject& obj, const nlohmann::json& j,
                                                                  Engine::SceneLoadContext&) {
        auto templates = Engine::ReadTemplates(j, "playerTemplates", "player");
        obj.AddComponent<NetworkManagerCustom>().playerTemplates = std::move(templates);
    });
}

}  // namespace Ruckmoor
