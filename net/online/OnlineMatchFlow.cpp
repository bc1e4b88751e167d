#include "net/online/OnlineMatchFlow.h"

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/net/NetworkManager.h"
#include "matchmaking/Matchmaker.h"
#include "net/online/ListedMatch.h"
#include "net/online/MatchAnnouncement.h"

namespace Ruckmoor {

OnlineMatchFlow::OnlineMatchFlow(MatchSession& session)
    : session_(session), alive_(std::make_shared<OnlineMatchFlow*>(this)) {}

void OnlineMatchFlow::GetMatches() {
    if (Pairwell::Matchmaker* m = session_.MatchmakingClient(); m && m->IsReady()) {
        std::weak_ptr<OnlineMatchFlow*> alive = alive_;
        m->GetMatchList(
            [alive](bool success, std::optional<std::vector<Pairwell::MatchPtr>> matches) {
                if (auto self = alive.lock()) (*self)->OnMatchListReceived(success, matches);
            },
            0, 10, nullptr, true);
        return;
    }
    if (session_.BackUpIP && session_.BackUpIP->size() > 1) {
        const std::string portText = session_.BackUpPort.value_or("");
        const std::optional<uint16_t> port = Engine::ParsePort(portText);
        if (!port) return HostInstead("The backup host's port " + Engine::Printable(portText) + " is no port", true);
        return StartClient({*session_.BackUpIP, *port}, "backup", std::nullopt);
    }
    const Engine::NetworkManager* net = Engine::NetworkManager::Current();
    if (!session_.HasHosted() && !(net && net->IsClient())) {
        session_.TellPlayer(kMatchmakerUnreachableNotice);
        session_.CreateMatch();
    }
    session_.SetHideBots(false);
}

void OnlineMatchFlow::OnMatchListReceived(bool success, const std::optional<std::vector<Pairwell::MatchPtr>>& matches) {
    if (success) {
        matchList_ = matches.value_or(std::vector<Pairwell::MatchPtr>{});
        const int count = static_cast<int>(matchList_.size());
        const int i = ListedMatchIndex(count, Engine::Random::Current());
        if (i < count && matchList_[static_cast<size_t>(i)]) {
            std::string problem;
            const auto host = ListedMatchAddress(*matchList_[static_cast<size_t>(i)], problem);
            if (!host) return HostInstead("Cannot join the listed match: " + problem, true);
            // a match with this device's own address and port is never joined
            if (host->host != session_.currentIP || host->port != session_.currentPort) return JoinMatch(i);
        }
    }
    session_.CreateMatch();
    session_.SetHideBots(false);
}

void OnlineMatchFlow::JoinMatch(int32_t matchIndex) {
    Pairwell::Matchmaker* m = session_.MatchmakingClient();
    if (!m || matchIndex < 0 || static_cast<size_t>(matchIndex) >= matchList_.size())
        return HostInstead("There is no listed match " + std::to_string(matchIndex) + " to join", false);
    std::weak_ptr<OnlineMatchFlow*> alive = alive_;
    m->JoinMatch(matchList_[static_cast<size_t>(matchIndex)], [alive](bool success, Pairwell::MatchPtr match) {
        if (auto self = alive.lock()) (*self)->OnJoinMatch(success, match);
    });
}

void OnlineMatchFlow::OnJoinMatch(bool success, const Pairwell::MatchPtr& match) {
    if (!success || !match) return HostInstead("The matchmaking server did not let this device join the match", false);
    std::string problem;
    const auto host = ListedMatchAddress(*match, problem);
    if (!host) return HostInstead("Cannot join the match: " + problem, true);
    StartClient(*host, "joined", match->id);
}

void OnlineMatchFlow::StartClient(const Engine::HostAddress& host, const char* path, std::optional<int64_t> matchId) {
    pending_ = MatchEntry{path, host.host, host.port};
    pendingMatchId_ = matchId;
    session_.SetStartingClient(true);
    if (!session_.JoinMatchAt(host.host, host.port)) {
        session_.SetStartingClient(false);
        HostInstead("No client could be started to " + host.host + ":" + std::to_string(host.port), false);
    }
}

void OnlineMatchFlow::HostInstead(const std::string& why, bool malformed) {
    const std::string text = why + "; hosting a match instead";
    malformed ? Engine::LogError(text) : Engine::LogWarning(text);
    pending_.reset();
    session_.TellPlayer(kJoinFailedNotice);
    session_.CreateMatch();
    session_.SetHideBots(false);
}

void OnlineMatchFlow::OnServerPrepared(const std::string& relayAddress, uint16_t relayPort, bool listed) {
    const Engine::Settings& settings = Engine::Device::Current().settings;
    session_.currentIP =
        AnnouncedAddress(settings, relayAddress, Pairwell::Matchmaker::externalIP(), session_.HostsThroughRelay());
    session_.currentPort = relayPort;
    if (!entry_) entry_ = MatchEntry{"hosted", session_.currentIP, relayPort};
    session_.PostAMatch();
    Pairwell::Matchmaker* m = listed ? session_.MatchmakingClient() : nullptr;
    if (!m) return;
    std::weak_ptr<OnlineMatchFlow*> alive = alive_;
    m->CreateMatch(kMaxClients, AnnouncedMatchData(session_.currentIP, session_.currentPort, LocalTimeNow()),
                   [alive](bool success, Pairwell::MatchPtr match) {
                       if (auto self = alive.lock()) (*self)->OnMatchCreated(success, match);
                   });
    // sent before the creation is answered, the matchmaking client refuses this one (and warns);
    // the count follows once the match exists
    m->SetMatchData("PlayerCount", std::make_shared<Pairwell::MatchData>(int32_t{1}));
}

void OnlineMatchFlow::OnMatchCreated(bool success, const Pairwell::MatchPtr& match) {
    Engine::LogInfo("Match created");  // whatever the outcome; a failure says so next
    if (!success || !match) {
        Engine::LogError("Match creation failed: the match is not listed on the matchmaking server");
        return;
    }
    if (entry_ && entry_->path == "hosted" && !entryMatchId_) entryMatchId_ = match->id;
    PublishPlayerCount();
}

void OnlineMatchFlow::PublishPlayerCount() {
    const Engine::NetworkManager* net = Engine::NetworkManager::Current();
    Pairwell::Matchmaker* m = session_.MatchmakingClient();
    if (!net || !net->IsServer() || !m) return;
    try {
        const auto count = static_cast<int32_t>(net->ConnectedClientIds().size());
        m->SetMatchData("PlayerCount", std::make_shared<Pairwell::MatchData>(count));
    } catch (const std::exception&) {
        // the count is published again with the next connect or disconnect
    }
}

void OnlineMatchFlow::OnClientEntered() {
    if (!pending_ || entry_) return;
    entry_ = pending_;
    entryMatchId_ = pendingMatchId_;
    pending_.reset();
}

nlohmann::json OnlineMatchFlow::Report() const {
    auto textOrNull = [](const std::optional<std::string>& text) { return text ? nlohmann::json(*text) : nullptr; };
    const nlohmann::json details = {
        {"matchId", textOrNull(entryMatchId_ ? std::optional(std::to_string(*entryMatchId_)) : std::nullopt)},
        {"backUpIP", textOrNull(session_.BackUpIP)},
        {"backUpPort", textOrNull(session_.BackUpPort)}};
    return NetworkReport("Online", entry_, details);
}

}  // namespace Ruckmoor
