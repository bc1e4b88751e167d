/*
 * Writes a match as text, such as "",8|1,map,3 for eight clients and one INT entry; without
 * entries the bar is left out too.
 */
#include "matchmaking/Match.h"

#include "matchmaking/MatchData.h"
#include "matchmaking/NumberFormat.h"

namespace Pairwell {

std::string Match::Serialize(int32_t maxClients, const MatchDataTablePtr& table) {
    std::string out = "\"\",";
    out += NumberFormat::Current().Integer(maxClients);
    if (table && !table->empty()) {
        out += '|';
        out += MatchData::SerializeDictionary(table);
    }
    return out;
}

}  // namespace Pairwell
