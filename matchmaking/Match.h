#pragma once
// A match as the matchmaking server knows it: its id, this client's membership id and its data.
// Match text: "" "," maxClients, then "|" and the request-form table when it has entries.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "matchmaking/MatchDataTable.h"

namespace Pairwell {

class Match {
public:
    explicit Match(int64_t matchID = -1, MatchDataTablePtr matchData = nullptr)
        : id(matchID), matchData(std::move(matchData)) {}

    int64_t id;             ///< assigned by the server; -1: no id
    int64_t clientID = 0;   ///< this client's membership, given on create or join
    MatchDataTablePtr matchData;  ///< may be absent (listed without data)

    std::string Serialize(int32_t maxClients) const { return Serialize(maxClients, matchData); }
    static std::string Serialize(int32_t maxClients, const MatchDataTablePtr& table);

    bool Equals(const Match& other) const { return id == other.id; }
    bool operator==(const Match& other) const { return Equals(other); }
};

using MatchPtr = std::shared_ptr<Match>;

/// Equality of matches that may be absent: two absent ones are equal, absent and present are not.
inline bool SameMatch(const MatchPtr& a, const MatchPtr& b) {
    if (!a || !b) return !a && !b;
    return a->Equals(*b);
}

}  // namespace Pairwell

template <>
struct std::hash<Pairwell::Match> {
    size_t operator()(const Pairwell::Match& match) const noexcept { return std::hash<int64_t>()(match.id); }
};
