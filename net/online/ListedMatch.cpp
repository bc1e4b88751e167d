#include "net/online/ListedMatch.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "matchmaking/MatchData.h"

namespace Ruckmoor {

int ListedMatchIndex(int count, Engine::Random& random) { return random.Range(0, count - 1); }

std::optional<Engine::HostAddress> ListedMatchAddress(const Pairwell::Match& match, std::string& problem) {
    const std::string which = "match " + std::to_string(match.id);
    if (!match.matchData) {
        problem = which + " was listed without its data";
        return std::nullopt;
    }
    const Pairwell::MatchDataPtr ip = match.matchData->Get("ip");
    const Pairwell::MatchDataPtr port = match.matchData->Get("port");
    if (!ip || !port) {
        problem = which + " announces no " + std::string(!ip ? "\"ip\"" : "\"port\"");
        return std::nullopt;
    }
    const std::string host = ip->stringValue();
    if (ip->valueType != Pairwell::MatchData::ValueType::STRING || !Engine::IsHostText(host)) {
        problem = which + " announces \"ip\" " + Engine::Printable(host) + ", which is no host";
        return std::nullopt;
    }
    std::optional<uint16_t> number;
    try {
        number = Engine::PortFromNumber(port->longValue());
    } catch (const std::exception&) {
        // not an integer, or not one that fits: no port either way
    }
    if (!number) {
        problem = which + " announces \"port\" " + Engine::Printable(port->stringValue()) + ", which is no port";
        return std::nullopt;
    }
    return Engine::HostAddress{host, *number};
}

}  // namespace Ruckmoor
