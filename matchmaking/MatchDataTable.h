#pragma once
// A match's data: text keys to shared MatchData records, enumerated in insertion order (the
// order in which entries are written on the wire). Storing under an existing key keeps its place.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Pairwell {

class MatchData;
using MatchDataPtr = std::shared_ptr<MatchData>;

class MatchDataTable {
public:
    using Entry = std::pair<std::string, MatchDataPtr>;

    /// Stores `value` under `key`, replacing an earlier value in its place.
    void Set(std::string key, MatchDataPtr value);
    /// The record under `key`, or null.
    MatchDataPtr Get(std::string_view key) const;
    bool Contains(std::string_view key) const { return Get(key) != nullptr; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

/// Tables travel by reference: a match keeps the table it is given, not a copy.
using MatchDataTablePtr = std::shared_ptr<MatchDataTable>;

}  // namespace Pairwell
