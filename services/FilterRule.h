#pragma once
// A match list filter as the server reads it from a request, and its comparison.
// Filter text: type "," key "," value "," operation; a STRING value is quoted, a number value
// runs to the last "," before the next "|" (a "," locale writes "0,5").
#include <string>
#include <string_view>
#include <vector>

#include "matchmaking/MatchDataTable.h"

namespace Services {

struct FilterRule {
    int type = 0;  ///< 0 text, otherwise a number
    std::string key;
    std::string value;
    int operation = 0;  ///< EQUALS, NOT_EQUALS, LIKE, NOT_LIKE, LESS, GREATER

    /// A match without the key never passes. Adds the bytes compared to `work`.
    bool Accepts(const Pairwell::MatchDataTable& data, size_t& work) const;

    /// Reads filter texts joined with "|"; throws on a malformed one, on more than `maxRules`
    /// filters and on a value longer than `maxValueLength` bytes.
    static std::vector<FilterRule> ReadList(std::string_view text, size_t maxRules, size_t maxValueLength);
};

/// SQL-like matching, case-insensitive: "%" stands for any run of characters. Linear time in the
/// lengths of pattern and text, whatever the pattern.
bool LikeMatches(std::string_view pattern, std::string_view text);

}  // namespace Services
