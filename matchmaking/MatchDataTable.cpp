/*
 * Keeps keyed records in a plain vector, so both methods search linearly; Set appends only when no
 * entry matches, which keeps keys unique and insertion order intact.
 */
#include "matchmaking/MatchDataTable.h"

namespace Pairwell {

void MatchDataTable::Set(std::string key, MatchDataPtr value) {
    for (auto& entry : entries_) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::move(key), std::move(value));
}

MatchDataPtr MatchDataTable::Get(std::string_view key) const {
    for (const auto& entry : entries_)
        if (entry.first == key) return entry.second;
    return nullptr;
}

}  // namespace Pairwell
