#pragma once
// The reference matchmaking server's request handling, apart from sockets: one request line in,
// at most one response line out. Request: command "|" transaction id "|" payload; response:
// transaction id "|" payload. Lines without a transaction id get no answer; a malformed request
// is logged and answered with an empty payload.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "services/StoredMatch.h"

namespace Services {

struct MatchmakerLimits {
    size_t maxLineLength = 16 * 1024;      ///< [Units: bytes] a longer line closes its connection
    size_t maxMatchesPerConnection = 16;   ///< further CREATE_MATCH requests get an empty answer
    size_t maxConnections = 4096;          ///< further connections are closed at once
    size_t maxEntriesPerMatch = 256;       ///< further keys of SET_MATCH_DATA are dropped
    int32_t maxResultsPerPage = 100;
    size_t maxFiltersPerRequest = 16;      ///< a list request with more is malformed
    size_t maxFilterValueLength = 256;     ///< [Units: bytes] a longer filter value (pattern) is malformed
    /// [Units: bytes compared] a list request stops filtering here and answers with what it has
    size_t maxFilterWorkPerRequest = 8u << 20;
    size_t maxConnectionsPerAddress = 64;  ///< further connections from one address are closed at once
    double idleTimeout = 30;               ///< [Units: s] a connection that sends nothing is closed
    double lineTimeout = 10;               ///< [Units: s] a line begun must end within this time
};

class MatchmakerService {
public:
    explicit MatchmakerService(MatchmakerLimits limits = {}) : limits_(limits) {}

    const MatchmakerLimits& limits() const { return limits_; }
    /// The response line (without its line feed), or none.
    std::optional<std::string> HandleLine(ConnectionId connection, std::string_view line);
    /// Removes the matches the connection created and its memberships.
    void Disconnected(ConnectionId connection);

    size_t MatchCount() const { return matches_.size(); }
    const StoredMatch* Find(int64_t id) const;

private:
    std::string CreateMatch(ConnectionId connection, std::string_view payload);
    std::string DestroyMatch(ConnectionId connection, std::string_view payload);
    std::string JoinMatch(ConnectionId connection, std::string_view payload);
    std::string LeaveMatch(ConnectionId connection, std::string_view payload);
    std::string SetMatchData(ConnectionId connection, std::string_view payload);
    std::string GetMatch(std::string_view payload) const;
    std::string GetMatchList(std::string_view payload) const;
    void StoreEntries(StoredMatch& match, std::string_view text, int start) const;
    static void AppendTable(std::string& out, const Pairwell::MatchDataTable& table);

    MatchmakerLimits limits_;
    std::map<int64_t, StoredMatch> matches_;  ///< by id: lists come out in creation order
    std::map<ConnectionId, size_t> created_;
    int64_t nextMatchId_ = 1;
    int64_t nextClientId_ = 1;
};

}  // namespace Services
