#pragma once
// The online way into a match: list the matchmaking server's matches and join one through the
// relay, or host and announce the match; when the server cannot be reached, go straight to the
// backup host from the registry. Every join that cannot go on ends in hosting at once.
//   GetMatches -> list (page 0, 10 a page, data included) -> OnMatchListReceived -> JoinMatch
//              -> OnJoinMatch -> client start            | nothing to join -> CreateMatch
//   hosting: relay prepared -> OnServerPrepared -> registry publish, CreateMatch (10 clients)
// Runs on the main thread; matchmaking callbacks arriving after the flow is gone are dropped.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "matchmaking/Match.h"
#include "engine/io/HostAddress.h"
#include "net/MatchSession.h"
#include "net/NetworkReport.h"

namespace Ruckmoor {

class OnlineMatchFlow {
public:
    static constexpr int32_t kMaxClients = 10;
    static constexpr const char* kMatchmakerUnreachableNotice =
        "The matchmaking server could not be reached. You are hosting a match.";
    static constexpr const char* kJoinFailedNotice = "The match could not be joined. You are hosting a new one.";

    explicit OnlineMatchFlow(MatchSession& session);
    OnlineMatchFlow(const OnlineMatchFlow&) = delete;

    void GetMatches();
    void OnMatchListReceived(bool success, const std::optional<std::vector<Pairwell::MatchPtr>>& matches);
    void JoinMatch(int32_t matchIndex);
    void OnJoinMatch(bool success, const Pairwell::MatchPtr& match);
    /// This device's host is reachable at the relay's address and port (in any network mode).
    /// `listed`: the match is announced to the matchmaker too (online play only).
    void OnServerPrepared(const std::string& relayAddress, uint16_t relayPort, bool listed);
    void OnMatchCreated(bool success, const Pairwell::MatchPtr& match);

    /// Publishes the number of connected clients with the hosted match; ignored without one.
    void PublishPlayerCount();
    /// This device's client has been welcomed by its host.
    void OnClientEntered();

    const std::vector<Pairwell::MatchPtr>& matchList() const { return matchList_; }
    const std::optional<MatchEntry>& entry() const { return entry_; }
    /// The "network" object of the report for the Online mode.
    nlohmann::json Report() const;

private:
    /// A join that cannot go on: logged, and this device hosts instead.
    void HostInstead(const std::string& why, bool malformed);
    void StartClient(const Engine::HostAddress& host, const char* path, std::optional<int64_t> matchId);

    MatchSession& session_;
    std::vector<Pairwell::MatchPtr> matchList_;
    std::optional<MatchEntry> entry_;  ///< the first match this device entered
    std::optional<int64_t> entryMatchId_;
    std::optional<MatchEntry> pending_;  ///< the client start under way
    std::optional<int64_t> pendingMatchId_;
    std::shared_ptr<OnlineMatchFlow*> alive_;  ///< callbacks hold it weakly
};

}  // namespace Ruckmoor
