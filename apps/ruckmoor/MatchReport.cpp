#include "MatchReport.h"

#include <fstream>
#include <map>
#include <optional>

#include "engine/core/DecimalText.h"
#include "engine/core/Device.h"
#include "engine/core/JsonDocument.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/RelayTransport.h"
#include "game/collectibles/ObjectSpawner.h"
#include "game/collectibles/TeamFlags.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/combat/Autopilot.h"
#include "game/combat/Player.h"
#include "game/content/CollectibleTemplates.h"
#include "game/combat/PlayerBot.h"
#include "game/core/GameManager.h"
#include "game/core/MatchNotices.h"
#include "game/core/NetworkManagerCustom.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/Pool.h"
#include "game/presentation/PoolManager.h"
#include "game/ui/InputScriptPlayer.h"
#include "game/ui/MenuRecord.h"
#include "game/ui/UIGame.h"
#include "game/ui/UIJoystick.h"
#include "net/NetworkReport.h"
#include "net/lan/NetworkDiscovery.h"

namespace Ruckmoor {

namespace {
// The characters of a match as they stood at its end, by network object id: from the game over
// on, a character that leaves (its player quit first, or the session ended) keeps its last record.
// The team flags likewise, once the session's end has taken them away.
struct FinalStanding {
    std::map<uint64_t, nlohmann::json> byId;
    nlohmann::json flags;
};

// A text the HUD holds (the game-over text stays once the menu has replaced it), or null.
nlohmann::json Shown(const Engine::Handle<Engine::Text>& text) {
    const Engine::Text* t = text.Get();
    if (!t || t->text.empty()) return nullptr;
    return t->text;
}

nlohmann::json HudReport(const UIGame& hud) {
    nlohmann::json scores = nlohmann::json::array(), sizes = nlohmann::json::array();
    for (const auto& text : hud.teamScore) scores.push_back(text ? Engine::ParseDecimalInt(text->text).value_or(0) : 0);
    for (const auto& bar : hud.teamSize) sizes.push_back(bar ? static_cast<int>(bar->value()) : 0);
    const nlohmann::json delay = Shown(hud.spawnDelayText);
    const auto badge = hud.ShownBadge();
    return {{"scores", scores},
            {"sizes", sizes},
            {"killCounter", hud.KillCount()},
            {"careerScore", hud.careerScoreValue()},
            {"rankBadge", badge ? nlohmann::json(*badge) : nlohmann::json(nullptr)},
            {"deathText", Shown(hud.deathText)},
            {"spawnDelay", delay.is_string() ? nlohmann::json(Engine::ParseDecimalInt(delay.get<std::string>()).value_or(0)) : delay},
            {"gameOverText", Shown(hud.gameOverText)},
            {"gameOverShown", hud.GameOverMenuShown()}};
}

nlohmann::json MenuReport(Engine::Device& device) {
    const MenuRecord& menu = MenuRecord::Of(device);
    return {{"shown", menu.shown},
            {"pressed", menu.pressed ? nlohmann::json(*menu.pressed) : nlohmann::json(nullptr)},
            {"restarted", menu.restarted}};
}

// How the device found or made its match, from the connectivity flow of its mode; null for
// modes without one.
nlohmann::json FlowSection(const std::string& mode) {
    const NetworkManagerCustom* session = NetworkManagerCustom::GetInstance();
    if (mode == "LAN" && session)
        if (const auto* discovery = session->gameObject().GetComponent<NetworkDiscovery>()) return discovery->Report();
    if (mode == "Online" && session) return session->OnlineReport();
    return nullptr;
}

nlohmann::json NetworkSection(Engine::Device& device, const std::string& mode) {
    nlohmann::json section = FlowSection(mode);
    if (section.is_null()) return section;
    const Engine::NetworkManager* net = device.FindService<Engine::NetworkManager>();
    const auto* relay = net ? dynamic_cast<const Engine::RelayTransport*>(net->transport()) : nullptr;
    const std::optional<Engine::RelayStatus> status = relay ? std::optional(relay->relayStatus()) : std::nullopt;
    AddTransportReport(section, status ? &*status : nullptr);
    return section;
}

nlohmann::json Position(Engine::Vec3 p) { return {p.x, p.y, p.z}; }

// The team flags as this device shows them, with what it saw happen to each (after the end of the
// session, as they stood at the end of the match).
nlohmann::json FlagsSection(Engine::Device& device) {
    nlohmann::json flags = nlohmann::json::array();
    for (const FlagStatus& flag : TeamFlags()) {
        const SpawnerTally& tally = flag.spawner->tally();
        flags.push_back({{"team", flag.teamIndex},
                         {"state", std::string(CarryStateName(flag.state))},
                         {"carrier", flag.carrier ? nlohmann::json(flag.carrier->myName.Value().str()) : nlohmann::json()},
                         {"position", Position(flag.position)},
                         {"pickups", tally.pickups},
                         {"drops", tally.drops},
                         {"returns", tally.returns},
                         {"captures", tally.captures}});
    }
    // once the session is over, the flags as the match ended: the end of the session may have moved
    // or taken away some of them (a carried one goes back to its pool)
    const auto& lastStanding = device.Local<FinalStanding>().flags;
    const Engine::NetworkManager* net = device.FindService<Engine::NetworkManager>();
    const bool sessionOver = !net || !net->IsListening();
    return sessionOver && !lastStanding.is_null() ? lastStanding : flags;
}

// Power-ups placed and used, by template, over this device's spawners.
nlohmann::json PowerupsSection() {
    nlohmann::json powerups = nlohmann::json::object();
    for (const ObjectSpawner* spawner : ObjectSpawner::All()) {
        if (!spawner->prefab) continue;
        const CollectibleTuning* row = FindCollectibleTuning(spawner->prefab->name());
        if (row && row->teamIndex >= 0) continue;  // a flag
        nlohmann::json& kind = powerups[spawner->prefab->name()];
        if (kind.is_null()) kind = {{"spawned", 0}, {"used", 0}};
        kind["spawned"] = kind["spawned"].get<uint64_t>() + spawner->tally().spawned;
        kind["used"] = kind["used"].get<uint64_t>() + spawner->tally().used;
    }
    return powerups;
}

nlohmann::json CollectsSection(const GameManager& match) {
    nlohmann::json collects = nlohmann::json::array();
    for (const CollectibleState& entry : match.collects.items())
        collects.push_back({{"objId", entry.objId}, {"targetId", entry.targetId}, {"pos", Position(entry.pos)}});
    return collects;
}

// what the script did, and where it left each on-screen stick
nlohmann::json InputReport(Engine::Device& device, const InputScriptPlayer& script) {
    nlohmann::json sticks = nlohmann::json::array();
    for (Engine::SceneObject* obj : device.AllObjects()) {
        const auto* stick = obj->GetComponent<UIJoystick>();
        if (!stick) continue;
        sticks.push_back({{"name", obj->name()},
                          {"position", {stick->position.x, stick->position.y}},
                          {"isDragging", stick->isDragging}});
    }
    return {{"scriptLines", script.scriptLines()}, {"eventsApplied", script.eventsApplied()}, {"joysticks", sticks}};
}
// The spawned characters with their network object ids.
std::vector<std::pair<uint64_t, nlohmann::json>> LiveCharacters(Engine::Device& device) {
    std::vector<std::pair<uint64_t, nlohmann::json>> characters;
    for (Engine::SceneObject* obj : device.AllObjects()) {
        const Player* player = obj->GetComponent<Player>();
        const auto* netObject = obj->GetComponent<Engine::NetworkObject>();
        if (!player || !netObject || !netObject->IsSpawned()) continue;
        const PlayerTally& tally = player->tally();
        const Engine::SceneObject* killer = player->killedBy.Get();
        const Player* killerPlayer = killer ? killer->GetComponent<Player>() : nullptr;
        const auto* bot = dynamic_cast<const PlayerBot*>(player);
        const BotBrain* brain = bot ? static_cast<const BotBrain*>(bot) : obj->GetComponent<Autopilot>();
        characters.emplace_back(netObject->NetworkObjectId(), nlohmann::json{{"name", player->myName.Value().str()},
                              {"team", player->teamIndex.Value()},
                              {"health", player->health.Value()},
                              {"owner", netObject->OwnerClientId()},
                              {"bot", bot != nullptr},
                              {"position", {obj->transform().position().x, obj->transform().position().y,
                                            obj->transform().position().z}},
                              {"alive", player->IsAlive()},
                              {"shield", player->shield.Value()},
                              {"ammo", player->ammo.Value()},
                              {"currentBullet", player->currentBullet.Value()},
                              {"turretRotation", player->turretRotation.Value()},
                              {"shots", tally.shots},
                              {"refusedShots", tally.refusedShots},
                              {"distanceWalked", tally.distanceWalked},
                              {"kills", player->kills.Value()},
                              {"deaths", player->deaths.Value()},
                              {"damageDealt", player->damageDealt.Value()},
                              {"killedBy", killerPlayer ? nlohmann::json(killerPlayer->myName.Value().str())
                                                        : nlohmann::json(nullptr)},
                              {"hidden", bot && bot->hidden()},
                              {"stuckRepicks", brain ? brain->stuckRepicks() : 0}});
    }
    return characters;
}

// The live characters; after a game over also those that have left since, as they last stood.
nlohmann::json Characters(Engine::Device& device) {
    std::map<uint64_t, nlohmann::json> standing = device.Local<FinalStanding>().byId;
    nlohmann::json characters = nlohmann::json::array();
    for (auto& [id, record] : LiveCharacters(device)) {
        standing.erase(id);
        characters.push_back(std::move(record));
    }
    for (auto& [id, record] : standing) characters.push_back(std::move(record));
    return characters;
}
}  // namespace

nlohmann::json BuildMatchReport(Engine::Device& device, const std::string& mode) {
    Engine::Device::Scope scope(device);
    nlohmann::json report;
    report["mode"] = mode;
    report["scene"] = device.scenes.activeScene().name();
    report["gameTime"] = device.time.time;
    report["seed"] = device.seed();
    const Engine::NetworkManager* net = device.FindService<Engine::NetworkManager>();
    report["clientId"] = net ? net->LocalClientId() : 0;
    report["isServer"] = net && net->IsServer();
    if (net && net->IsServer()) report["connectedClients"] = net->ConnectedClientIds();
    if (net) {
        const auto& refused = net->refusals();
        report["refusals"] = {{"ownership", refused.ownership},   {"malformed", refused.malformed},
                              {"poses", refused.poses},           {"corrections", refused.corrections},
                              {"unadmitted", refused.unadmitted}, {"correctedHere", refused.correctedHere}};
    }

    const GameManager* match = GameManager::GetInstance();
    nlohmann::json teams = nlohmann::json::array();
    if (match) {
        for (size_t i = 0; i < match->teams.size(); ++i) {
            const int index = static_cast<int>(i);
            teams.push_back({{"name", match->teams[i].name},
                             {"size", index < match->size.Count() ? match->size[index] : 0},
                             {"score", index < match->score.Count() ? match->score[index] : 0},
                             {"captures", ObjectSpawner::CapturesBy(index)}});
        }
    }
    report["teams"] = teams;
    report["gameMode"] = match ? nlohmann::json(GameModeName(static_cast<int32_t>(match->gameMode))) : nlohmann::json(nullptr);
    report["flags"] = FlagsSection(device);
    report["powerups"] = PowerupsSection();
    report["collects"] = match ? CollectsSection(*match) : nlohmann::json::array();

    report["characters"] = Characters(device);
    const std::optional<int> winner = match ? match->winner() : std::nullopt;
    report["gameOver"] = winner.has_value() || (match && match->score.Count() >= static_cast<int>(match->teams.size()) &&
                                                 match->IsGameOver());
    report["winner"] = winner ? nlohmann::json(*winner) : nlohmann::json(nullptr);
    report["gameOverAt"] = winner ? nlohmann::json(match->gameOverAt()) : nlohmann::json(nullptr);
    const BotCensus& census = device.Local<BotCensus>();
    report["bots"] = {{"spawned", census.spawned}, {"hidden", census.hidden}};

    nlohmann::json pools = nlohmann::json::object();
    for (const auto& [prefab, handle] : PoolManager::Pools())
        if (const Pool* pool = handle.Get())
            pools[prefab->name()] = {{"instances", pool->totalCount()}, {"spawned", pool->spawnCount()}};
    report["pools"] = pools;
    const UIGame* hud = match ? match->ui.Get() : nullptr;
    report["hud"] = hud ? HudReport(*hud) : nlohmann::json(nullptr);
    report["menu"] = MenuReport(device);
    nlohmann::json notices = nlohmann::json::array();
    for (const MatchNotice& n : MatchNotices::Of(device).posted()) notices.push_back({{"text", n.text}, {"at", n.postedAt}});
    report["notices"] = notices;
    report["audio"] = {{"musicTrack", AudioManager::MusicTrack()},
                       {"oneShotsPlayed", AudioManager::OneShotsPlayed()},
                       {"oneShotInstances", AudioManager::OneShotInstances()}};
    if (const nlohmann::json network = NetworkSection(device, mode); !network.is_null()) report["network"] = network;
    if (const InputScriptPlayer* script = InputScriptPlayer::Of(device)) report["input"] = InputReport(device, *script);
    return report;
}

void ObserveMatchForReport(Engine::Device& device) {
    Engine::Device::Scope scope(device);
    const GameManager* match = GameManager::GetInstance();
    const Engine::NetworkManager* net = device.FindService<Engine::NetworkManager>();
    if (!match || !match->winner() || !net || !net->IsListening()) return;
    auto& standing = device.Local<FinalStanding>();
    for (auto& [id, record] : LiveCharacters(device)) standing.byId[id] = std::move(record);
    standing.flags = nullptr;  // the live flags, not the kept ones
    standing.flags = FlagsSection(device);
}

bool WriteMatchReport(Engine::Device& device, const std::string& mode, const std::filesystem::path& file) {
    const nlohmann::json report = BuildMatchReport(device, mode);
    const auto temp = std::filesystem::path(file.string() + ".tmp");
    {
        std::ofstream out(temp);
        if (!out || !(out << Engine::DumpJson(report, 2) << "\n")) {
            device.log.Error("Report: cannot write " + temp.string());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        device.log.Error("Report: cannot write " + file.string() + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace Ruckmoor
