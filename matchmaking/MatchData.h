#pragma once
// A typed value stored under a text key in a match's data, and its text forms.
//
// Entry text:            valueType "," key "," value   (STRING values quoted, '"' escaped as \")
// Table, request form:   entry "|" entry ...           (no count; empty table: empty text)
// Table, response form:  count "|" entry "|" entry ...
// Numbers are held as their text in the current NumberFormat, made once at creation.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "matchmaking/MatchDataTable.h"

namespace Pairwell {

/// A getter asked for a type the record does not hold.
struct TypeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
/// A text that does not have the expected form (separators, quotes).
struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class MatchData {
public:
    enum class ValueType : int32_t { STRING = 0, INT = 1, FLOAT = 2 };

    MatchData() = default;
    MatchData(std::optional<std::string> text);  // NOLINT: implicit like every source type
    MatchData(const char* text);                 // NOLINT
    MatchData(int32_t number);                   // NOLINT
    MatchData(uint32_t number);                  // NOLINT: written as the signed 32 bits
    MatchData(int64_t number);                   // NOLINT
    MatchData(uint64_t number);                  // NOLINT: written as the signed 64 bits
    MatchData(float number);                     // NOLINT: general form, 7 digits
    MatchData(double number);                    // NOLINT: general form, 15 digits
    /// Stores both unchanged.
    MatchData(std::optional<std::string> text, ValueType type);
    /// Reads one entry text beginning at `start`; `end` is left at the "|" after it (or the text's
    /// length), `key` receives the entry's key. Throws ParseError, FormatError, OverflowError.
    MatchData(std::string_view text, int start, int& end, std::string& key);
    virtual ~MatchData() = default;

    ValueType valueType = ValueType::STRING;

    std::string stringValue() const { return value.value_or(std::string()); }
    int32_t intValue() const;
    uint32_t uintValue() const;
    int64_t longValue() const;
    uint64_t ulongValue() const;
    float floatValue() const;
    double doubleValue() const;
    std::string ToString() const { return stringValue(); }
    bool hasValue() const { return value.has_value(); }

    explicit operator int32_t() const { return intValue(); }
    explicit operator uint32_t() const { return uintValue(); }
    explicit operator int64_t() const { return longValue(); }
    explicit operator uint64_t() const { return ulongValue(); }
    explicit operator float() const { return floatValue(); }
    explicit operator double() const { return doubleValue(); }
    explicit operator std::string() const { return stringValue(); }
    /// The conversion of a record that may be absent: 0 or the empty text when it is.
    template <class T>
    static T ValueOf(const MatchDataPtr& data) {
        return data ? static_cast<T>(*data) : T{};
    }

    /// The entry text under `key`; an absent value becomes (and stays) the empty text.
    std::string Serialize(std::string_view key);
    static std::string SerializeDictionary(const MatchDataTable* table);
    static std::string SerializeDictionary(const MatchDataTablePtr& table) { return SerializeDictionary(table.get()); }
    /// Reads a response-form table beginning at `start`; see the file comment.
    static MatchDataTablePtr DeserializeDictionary(std::string_view text, int start, int& end);

protected:
    void init(std::optional<std::string> text, ValueType type = ValueType::STRING);
    void AppendEntry(std::string& out, std::string_view key);

private:
    void Require(ValueType type, const char* message) const;
    int64_t ReadInteger() const;
    std::optional<std::string> value;
};

}  // namespace Pairwell
