/*
 * Builds match list conditions out of a MatchData value, a key and an operation, and writes them
 * as request text, one alone or a whole list.
 */
#include "matchmaking/MatchFilter.h"

#include "matchmaking/NumberFormat.h"

namespace Pairwell {

MatchFilter::MatchFilter(std::string key, double value, OperationType operation)
    : MatchData(value), operation(operation), key(std::move(key)) {}

MatchFilter::MatchFilter(std::string key, int64_t value, OperationType operation)
    : MatchData(value), operation(operation), key(std::move(key)) {}

MatchFilter::MatchFilter(std::string key, std::string value, OperationType operation)
    : MatchData(std::optional<std::string>(std::move(value))), operation(operation), key(std::move(key)) {}

std::string MatchFilter::Serialize() {
    std::string out;
    AppendEntry(out, key);
    out += ',';
    // Adds the enum's number, so a LESS filter ends in ",4".
    out += NumberFormat::Current().Integer(static_cast<int32_t>(operation));
    return out;
}

std::string MatchFilter::Serialize(std::vector<MatchFilter>* filters) {
    std::string out;
    if (!filters) return out;
    for (size_t i = 0; i < filters->size(); ++i) {
        // Written before each filter but the first, so three filters give two bars.
        if (i) out += '|';
        out += (*filters)[i].Serialize();
    }
    return out;
}

}  // namespace Pairwell
