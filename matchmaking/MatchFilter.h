#pragma once
// A condition on one match data key for match lists; the server applies the comparison.
// Filter text: the entry text of the filter under its key, ",", operation in decimal.
#include <memory>
#include <string>
#include <vector>

#include "matchmaking/MatchData.h"

namespace Pairwell {

class MatchFilter : public MatchData {
public:
    enum class OperationType : int32_t { EQUALS = 0, NOT_EQUALS = 1, LIKE = 2, NOT_LIKE = 3, LESS = 4, GREATER = 5 };

    MatchFilter(std::string key, double value, OperationType operation = OperationType::EQUALS);
    MatchFilter(std::string key, int64_t value, OperationType operation = OperationType::EQUALS);
    MatchFilter(std::string key, int32_t value, OperationType operation = OperationType::EQUALS)
        : MatchFilter(std::move(key), static_cast<int64_t>(value), operation) {}
    MatchFilter(std::string key, std::string value, OperationType operation = OperationType::EQUALS);
    MatchFilter(std::string key, const char* value, OperationType operation = OperationType::EQUALS)
        : MatchFilter(std::move(key), std::string(value), operation) {}

    OperationType operation;
    std::string key;

    std::string Serialize();
    /// The filter texts joined with "|"; the empty text for an absent or empty list.
    static std::string Serialize(std::vector<MatchFilter>* filters);
};

}  // namespace Pairwell
