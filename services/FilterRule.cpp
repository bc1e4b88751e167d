#include "services/FilterRule.h"

#include <cctype>
#include <optional>
#include <stdexcept>

#include "matchmaking/MatchData.h"
#include "matchmaking/Message.h"
#include "matchmaking/NumberFormat.h"

namespace Services {

namespace {

std::optional<double> AsNumber(const std::string& text) {
    // Clients write numbers in their own locale; either separator is taken.
    for (const auto& format : {Pairwell::NumberFormat{".", "-", ""}, Pairwell::NumberFormat{",", "-", ""}}) {
        try {
            return format.ParseDouble(text);
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

template <class T>
bool Compare(int operation, const T& stored, const T& wanted) {
    switch (operation) {
        case 0: return stored == wanted;
        case 1: return stored != wanted;
        case 4: return stored < wanted;
        case 5: return stored > wanted;
        default: return false;
    }
}

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

bool LikeMatches(std::string_view pattern, std::string_view text) {
    // Greedy matching with backtracking to the last "%": linear for the usual patterns.
    size_t p = 0, t = 0, starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '%') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && Lower(pattern[p]) == Lower(text[t])) {
            ++p;
            ++t;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '%') ++p;
    return p == pattern.size();
}

bool FilterRule::Accepts(const Pairwell::MatchDataTable& data) const {
    const auto stored = data.Get(key);
    if (!stored) return false;
    const std::string text = stored->stringValue();
    if (operation == 2) return LikeMatches(value, text);
    if (operation == 3) return !LikeMatches(value, text);
    if (type == 0) return Compare(operation, text, value);
    const auto a = AsNumber(text), b = AsNumber(value);
    if (!a || !b) return false;
    return Compare(operation, *a, *b);
}

std::vector<FilterRule> FilterRule::ReadList(std::string_view text) {
    std::vector<FilterRule> rules;
    const Pairwell::NumberFormat plain;
    size_t at = 0;
    while (at < text.size()) {
        FilterRule rule;
        const size_t typeEnd = text.find(',', at);
        if (typeEnd == std::string_view::npos) throw std::invalid_argument("filter without a type");
        rule.type = plain.ParseInt32(text.substr(at, typeEnd - at));
        const size_t keyEnd = text.find(',', typeEnd + 1);
        if (keyEnd == std::string_view::npos) throw std::invalid_argument("filter without a key");
        rule.key = std::string(text.substr(typeEnd + 1, keyEnd - typeEnd - 1));
        size_t opStart = 0, segmentEnd = 0;
        if (rule.type == 0) {
            int end = 0;
            rule.value = Pairwell::Message::ParseQuoted(text, static_cast<int>(keyEnd + 1), end);
            if (end < 0 || static_cast<size_t>(end) >= text.size() || text[static_cast<size_t>(end)] != ',')
                throw std::invalid_argument("filter text value not followed by an operation");
            opStart = static_cast<size_t>(end) + 1;
            segmentEnd = text.find('|', opStart);
        } else {
            segmentEnd = text.find('|', keyEnd + 1);
            const std::string_view segment = text.substr(0, segmentEnd);
            const size_t lastComma = segment.rfind(',');
            if (lastComma == std::string_view::npos || lastComma <= keyEnd)
                throw std::invalid_argument("filter number value without an operation");
            rule.value = std::string(text.substr(keyEnd + 1, lastComma - keyEnd - 1));
            opStart = lastComma + 1;
        }
        if (segmentEnd == std::string_view::npos) segmentEnd = text.size();
        rule.operation = plain.ParseInt32(text.substr(opStart, segmentEnd - opStart));
        if (rule.operation < 0 || rule.operation > 5) throw std::invalid_argument("unknown filter operation");
        rules.push_back(std::move(rule));
        at = segmentEnd + 1;
    }
    return rules;
}

}  // namespace Services
