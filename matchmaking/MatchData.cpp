/*
 * Converts typed values to entry text and back. A record holds only text and a type tag, set
 * together through init; the numeric getters check the tag and parse the text anew on each call.
 * Single entries and whole tables are both written by AppendEntry. Reading runs from
 * DeserializeDictionary into the parsing constructor, with `end` as the cursor handed from one
 * entry to the next.
 */
#include "matchmaking/MatchData.h"

#include "matchmaking/Message.h"
#include "matchmaking/NumberFormat.h"

namespace Pairwell {

namespace {

// Returns -1 both for no match and for a start past the text, so a cursor can be passed on without
// a range check.
int Find(std::string_view text, char c, int from) {
    if (from < 0 || static_cast<size_t>(from) > text.size()) return -1;
    const size_t at = text.find(c, static_cast<size_t>(from));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Needs from <= to: a negative length would turn into a huge count and take the rest of the text.
std::string_view Slice(std::string_view text, int from, int to) {
    return text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

[[noreturn]] void MissingSeparator(char separator, int from) {
    throw std::out_of_range(std::string("Expected '") + separator + "' at or after index " +
                            std::to_string(from) + ".");
}

}  // namespace

MatchData::MatchData(std::optional<std::string> text) { init(std::move(text)); }
MatchData::MatchData(const char* text) { init(text ? std::optional<std::string>(text) : std::nullopt); }
MatchData::MatchData(int32_t number) { init(NumberFormat::Current().Integer(number), ValueType::INT); }
// The bits survive the round trip: 4294967295 is stored as -1, and uintValue casts it back to
// 4294967295.
MatchData::MatchData(uint32_t number)
    : MatchData(static_cast<int32_t>(number)) {}
MatchData::MatchData(int64_t number) { init(NumberFormat::Current().Integer(number), ValueType::INT); }
MatchData::MatchData(uint64_t number)
    : MatchData(static_cast<int64_t>(number)) {}
MatchData::MatchData(float number) { init(NumberFormat::Current().General(number, 7), ValueType::FLOAT); }
MatchData::MatchData(double number) { init(NumberFormat::Current().General(number, 15), ValueType::FLOAT); }
MatchData::MatchData(std::optional<std::string> text, ValueType type) { init(std::move(text), type); }

// For 1,map,3|... from index 0, the commas at 1 and 5 give type 1 and key map, the value starts at
// 6, and `end` stops at the bar at 7.
MatchData::MatchData(std::string_view text, int start, int& end, std::string& key) {
    end = Find(text, ',', start);
    if (end < 0) MissingSeparator(',', start);
    const int type = NumberFormat::Current().ParseInt32(Slice(text, start, end));
    const int keyStart = end + 1;
    end = Find(text, ',', keyStart);
    if (end < 0) MissingSeparator(',', keyStart);
    key.assign(Slice(text, keyStart, end));
    const int valueStart = end + 1;
    // Unquoted values run to the next bar or the end of the text. The type number is not checked
    // against the enum; an unknown one is kept, and only stringValue can read it.
    if (type != static_cast<int>(ValueType::STRING)) {
        end = Find(text, '|', valueStart);
        if (end < 0) end = static_cast<int>(text.size());
        init(std::string(Slice(text, valueStart, end)), static_cast<ValueType>(type));
        return;
    }
    // Quoted text may itself contain bars and commas, so its end has to come from the quote
    // parser, which reports failure as -1.
    std::string quoted = Message::ParseQuoted(text, valueStart, end);
    if (end == -1) throw ParseError("Error parsing match data. Misaligned quotes.");
    init(std::move(quoted), ValueType::STRING);
}

void MatchData::init(std::optional<std::string> text, ValueType type) {
    value = std::move(text);
    valueType = type;
}

void MatchData::Require(ValueType type, const char* message) const {
    if (valueType != type) throw TypeError(message);
}

int64_t MatchData::ReadInteger() const { return NumberFormat::Current().ParseInt64(stringValue()); }

// 32-bit and 64-bit integers share the INT tag, so the text is parsed as 64 bits and cut to the
// low 32: 4294967297 reads as 1 and does not throw.
int32_t MatchData::intValue() const {
    Require(ValueType::INT, "Attempting to get intValue from non-int NATMatchData");
    return static_cast<int32_t>(static_cast<uint32_t>(ReadInteger()));
}

uint32_t MatchData::uintValue() const {
    Require(ValueType::INT, "Attempting to get unsigned intValue from non-int NATMatchData");
    return static_cast<uint32_t>(ReadInteger());
}

int64_t MatchData::longValue() const {
    Require(ValueType::INT, "Attempting to get longValue from non-int NATMatchData");
    return ReadInteger();
}

uint64_t MatchData::ulongValue() const {
    Require(ValueType::INT, "Attempting to get unsigned longValue from non-int NATMatchData");
    return static_cast<uint64_t>(ReadInteger());
}

float MatchData::floatValue() const {
    Require(ValueType::FLOAT, "Attempting to get floatValue from non-float NATMatchData");
    return static_cast<float>(NumberFormat::Current().ParseDouble(stringValue()));
}

double MatchData::doubleValue() const {
    Require(ValueType::FLOAT, "Attempting to get doubleValue from non-float NATMatchData");
    return NumberFormat::Current().ParseDouble(stringValue());
}

// The key is written bare and must hold no comma, since the reader ends it at the first one.
void MatchData::AppendEntry(std::string& out, std::string_view key) {
    if (!value) value = std::string();
    out += NumberFormat::Current().Integer(static_cast<int32_t>(valueType));
    out += ',';
    out += key;
    out += ',';
    if (valueType != ValueType::STRING) {
        out += *value;
        return;
    }
    // Only quotes are escaped: a value ending in a backslash cannot be read back, as readers expect.
    out += '"';
    // For example, a"b is written as "a\"b".
    for (char c : *value) {
        if (c == '"') out += '\\';
        out += c;
    }
    out += '"';
}

std::string MatchData::Serialize(std::string_view key) {
    std::string out;
    AppendEntry(out, key);
    return out;
}

std::string MatchData::SerializeDictionary(const MatchDataTable* table) {
    std::string out;
    if (!table) return out;
    bool first = true;
    for (const auto& [key, data] : *table) {
        if (!first) out += '|';
        first = false;
        if (data) data->AppendEntry(out, key);
        else MatchData().AppendEntry(out, key);  // a missing record writes as an empty text
    }
    return out;
}

// In 2|1,map,3|1,max,8 the count ends at index 1, and the entries leave `end` at 9 and then at 17,
// the text's length. With no bar at all the result is an empty table and `end` is -1.
MatchDataTablePtr MatchData::DeserializeDictionary(std::string_view text, int start, int& end) {
    auto table = std::make_shared<MatchDataTable>();
    end = Find(text, '|', start);
    if (end < 0) return table;
    const int count = NumberFormat::Current().ParseInt32(Slice(text, start, end));
    const int length = static_cast<int>(text.size());
    // The count is only an upper limit: if the text runs out first, the table comes back shorter
    // without an error.
    for (int i = 0; i < count && end != -1 && end < length; ++i) {
        std::string key;
        // The start is computed before the constructor overwrites `end`, so one variable can serve
        // as both input and output.
        auto data = std::make_shared<MatchData>(text, end + 1, end, key);
        table->Set(std::move(key), std::move(data));
    }
    return table;
}

}  // namespace Pairwell
