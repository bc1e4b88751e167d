#include "game/core/GameManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Utf8.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/JoinMessage.h"
#include "game/core/MatchCharacter.h"
#include "game/core/MatchHud.h"
#include "game/core/NetworkManagerCustom.h"
#include "game/core/SessionFlags.h"

namespace Ruckmoor {

namespace {
struct GameManagerSlot {
    Engine::Handle<GameManager> instance;
};

}  // namespace

const Team& GameManager::TeamAt(int index) const {
    if (index < 0 || index >= static_cast<int>(teams.size()))
        throw std::out_of_range("team index " + std::to_string(index) + " is outside the teams");
    return teams[static_cast<size_t>(index)];
}

GameManager* GameManager::GetInstance() { return Engine::Device::Current().Local<GameManagerSlot>().instance.Get(); }

bool GameManager::isMaster() {
    const Engine::NetworkManager* net = Engine::NetworkManager::Current();
    return net && net->IsServer();
}

void GameManager::Awake() {
    device().Local<GameManagerSlot>().instance = this;
    collectsSub_ = collects.OnListChanged.Subscribe(
        [this](const Engine::ListChange<CollectibleState>& change) { OnCollectibleStateChanged(change); });
    // the spawn carries the scene's rules; a host's overrides follow as a change
    rules.SetInitial(MatchRules{maxScore, respawnTime, friendlyFire, static_cast<int32_t>(gameMode)});
    rules.OnValueChanged.Subscribe([this](const MatchRules&, const MatchRules&) {
        if (!IsServer()) AdoptMatchRules();
    });
}

void GameManager::OnDestroy() {
    auto& slot = device().Local<GameManagerSlot>();
    if (slot.instance.Get() == this) slot.instance.Reset();
}

void GameManager::OnNetworkSpawn() {
    AdoptMatchRules();
    if (IsServer() && size.Count() != static_cast<int>(teams.size()) && !teams.empty()) {
        for (size_t i = 0; i < teams.size(); ++i) {
            size.Add(0);
            score.Add(0);
        }
    }
    if (IsGameOver()) {
        // the match is over: this device leaves instead of joining
        if (MatchHud* hud = Hud()) {
            hud->Disconnect();
        } else {
            NetworkManagerCustom::LeaveMatch();
            device().scenes.LoadScene(0);
        }
        return;
    }
    // a device that joins a running match sees the lists as they are, then every change
    display.teamsConnected.Invoke();
    Engine::Bytes joinMessage;
    try {
        joinMessage = NetworkManagerCustom::GetJoinMessage();
    } catch (const std::exception& e) {
        Engine::LogError(std::string("No join message for this device: ") + e.what(), gameObject().name());
        return;
    }
    AddPlayerServerRpc(std::optional<Engine::Bytes>(std::move(joinMessage)), networkManager()->LocalClientId());
}

MatchCharacter* GameManager::LocalCharacter() const {
    return dynamic_cast<MatchCharacter*>(Engine::FindObjectById(localPlayer.id()));
}

MatchHud* GameManager::Hud() const { return dynamic_cast<MatchHud*>(Engine::FindObjectById(ui.id())); }

void GameManager::AddPlayer(uint64_t sender, const std::optional<Engine::Bytes>& data, uint64_t clientId) {
    if (clientId != sender) {
        Engine::LogWarning("AddPlayer from client " + std::to_string(sender) + " names client " +
                           std::to_string(clientId) + "; ignored");
        return;
    }
    // one character per client: a repeated call must not instantiate or count anything
    if (networkManager()->PlayerObjectOf(clientId)) {
        Engine::LogWarning("AddPlayer: client " + std::to_string(clientId) + " already has a player; ignored");
        return;
    }
    if (!Admit(data, clientId)) LetRefusedJoinerGo(clientId);
}

void GameManager::LetRefusedJoinerGo(uint64_t clientId) {
    if (clientId == Engine::kServerClientId) return;
    // after the frame's other messages: the refusal of each of its calls is still logged
    CallLater(0.0f, [this, clientId] {
        Engine::NetworkManager* net = networkManager();
        if (!net || !net->IsServer() || net->PlayerObjectOf(clientId)) return;
        Engine::LogWarning("AddPlayer: client " + std::to_string(clientId) + " was refused; it leaves its place");
        net->DisconnectClient(clientId);
    });
}

bool GameManager::Admit(const std::optional<Engine::Bytes>& data, uint64_t clientId) {
    JoinMessage message;
    try {
        message = DecodeJoinMessage(data ? *data : Engine::Bytes{});
    } catch (const std::exception& e) {
        Engine::LogError(std::string("AddPlayer: ") + e.what());
        return false;
    }
    message.playerName = Engine::CleanName(message.playerName);  // the joiner's bytes, shown to everyone
    if (message.playerName.empty()) {
        Engine::LogInfo("AddPlayer called with empty player name!");
        return false;
    }
    NetworkManagerCustom* session = NetworkManagerCustom::GetInstance();
    if (!session) {
        Engine::LogError("AddPlayer: there is no session manager");
        return false;
    }
    const auto& templates = session->playerTemplates;
    if (message.templateId < 0 || message.templateId >= static_cast<int>(templates.size()) ||
        !templates[static_cast<size_t>(message.templateId)]) {
        Engine::LogError("AddPlayer: template " + std::to_string(message.templateId) + " does not exist");
        return false;
    }
    const int team = GetTeamFill();
    const Engine::Vec3 position = GetSpawnPosition(team);
    Engine::SceneObject& copy =
        device().Instantiate(*templates[static_cast<size_t>(message.templateId)], position, Engine::QuatIdentity());
    MatchCharacter* player = copy.GetComponent<MatchCharacter>();
    auto* netObject = copy.GetComponent<Engine::NetworkObject>();
    if (!player || !netObject) {
        Engine::LogError("AddPlayer: the template has no Player or NetworkObject", copy.name());
        device().Destroy(copy);
        return false;
    }
    size.Set(team, size[team] + 1);
    netObject->SpawnAsPlayerObject(clientId, false);
    // written after the spawn: other devices first see an unnamed character of team 0
    player->Admit(message.playerName, team);
    Engine::LogInfo("Admitted client " + std::to_string(clientId) + " into team " + std::to_string(team));
    // a remote human now plays here: the bots make way (a hello alone does not make a player)
    if (clientId != Engine::kServerClientId) Flags().hideBots = true;
    return true;
}

int GameManager::GetTeamFill() const {
    // lists shorter than the teams are an error for the caller (operator[] throws)
    int candidate = 0;
    for (int i = 0; i < static_cast<int>(teams.size()); ++i)
        if (size[i] < size[candidate]) candidate = i;
    return candidate;
}

Engine::Vec3 GameManager::GetSpawnPosition(int teamIndex) const {
    const Team& team = TeamAt(teamIndex);
    Engine::SceneObject* spawn = team.spawn.Get();
    if (!spawn) throw std::runtime_error("team " + team.name + " has no spawn point");
    const Engine::Vec3 p = spawn->transform().position();
    const auto* box = spawn->GetComponent<Engine::BoxCollider>();
    if (!box) return p;
    const Engine::Bounds bounds = box->bounds();
    Engine::Random& random = device().random;
    Engine::Vec3 point = p;
    for (int attempt = 0; attempt < 10; ++attempt) {
        point = {random.Range(bounds.min().x, bounds.max().x), p.y, random.Range(bounds.min().z, bounds.max().z)};
        if (bounds.Contains(point)) break;
    }
    return point;  // the last attempt even when none lay inside (the spawn's height is outside the box)
}

void GameManager::RegisterComponent() {
    // {"type": "GameManager", "gameMode": "TDM", "gameModes": ["TDM", "CTF"], "friendlyFire": false, "maxScore": 50, "respawnTime": 5,
    //  "teams": [{"name": "Red", "color": "#C8372D", "spawn": "Teams/RedSpawn"}, ...],
    //  "ui": "HUD", "Slider22": "HUD/Player/Health", "hudText": "HUD/Player/Name"}
    Engine::ComponentFactory::Register("GameManager", [](Engine::SceneObject& obj, const nlohmann::json& j,
                                                         Engine::SceneLoadContext& ctx) {
        const std::string mode = Engine::ReadString(j, "gameMode", "TDM");
        const std::optional<GameMode> parsed = ParseGameMode(mode);
        if (!parsed) throw Engine::SceneFileError("field \"gameMode\" must be TDM or CTF");
        std::vector<GameMode> modes{*parsed};
        if (auto it = j.find("gameModes"); it != j.end()) {
            if (!it->is_array()) throw Engine::SceneFileError("field \"gameModes\" must be an array");
            for (const auto& m : *it) {
                const std::optional<GameMode> other = m.is_string() ? ParseGameMode(m.get<std::string>()) : std::nullopt;
                if (!other) throw Engine::SceneFileError("field \"gameModes\" holds a mode other than TDM or CTF");
                if (std::find(modes.begin(), modes.end(), *other) == modes.end()) modes.push_back(*other);
            }
        }
        std::vector<Team> teams;
        std::vector<std::string> spawnPaths;
        if (auto it = j.find("teams"); it != j.end()) {
            if (!it->is_array()) throw Engine::SceneFileError("field \"teams\" must be an array");
            for (const auto& t : *it) {
                Team team;
                team.name = Engine::ReadString(t, "name");
                team.material = Engine::Material::Create("Team" + team.name, Engine::ReadColor(t, "color", glm::vec4(1)));
                teams.push_back(std::move(team));
                spawnPaths.push_back(Engine::ReadString(t, "spawn"));
            }
        }
        auto& gm = obj.AddComponent<GameManager>();
        gm.gameMode = *parsed;
        gm.gameModes = std::move(modes);
        gm.friendlyFire = Engine::ReadBool(j, "friendlyFire", false);
        gm.maxScore = Engine::ReadInt(j, "maxScore", 50);
        gm.respawnTime = Engine::ReadInt(j, "respawnTime", 5);
        gm.teams = std::move(teams);
        ctx.Defer([&gm, &ctx, spawnPaths] {
            for (size_t i = 0; i < spawnPaths.size(); ++i) {
                Engine::SceneObject* spawn = ctx.Find(spawnPaths[i]);
                if (!spawn) throw Engine::SceneFileError("team spawn \"" + spawnPaths[i] + "\" is not in the scene");
                gm.teams[i].spawn = spawn;
            }
        });
        if (const std::string hudPath = Engine::ReadString(j, "ui"); !hudPath.empty()) {
            // the HUD takes up the match as soon as the scene stands, before anything is shown
            ctx.Defer([&gm, &ctx, hudPath] {
                MatchHud* hud = Engine::ResolveReference<MatchHud>(ctx, hudPath);
                hud->Follow(gm);
            });
        }
        Engine::ReadReference(j, "Slider22", ctx, gm.Slider22);
        Engine::ReadReference(j, "hudText", ctx, gm.hudText);
    });
}

}  // namespace Ruckmoor
