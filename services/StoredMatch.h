#pragma once
// One match held by the reference matchmaking server.
#include <cstdint>
#include <vector>

#include "matchmaking/MatchDataTable.h"

namespace Services {

using ConnectionId = uint64_t;

struct Member {
    int64_t clientID;
    ConnectionId connection;
};

struct StoredMatch {
    int64_t id = 0;
    int32_t maxClients = 0;
    ConnectionId creator = 0;
    std::vector<Member> members;  ///< the creator first
    Pairwell::MatchDataTable data;
};

}  // namespace Services
