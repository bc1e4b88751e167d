#include "services/FilterRule.h"

#include <cctype>
#include <optional>
#include <stdexcept>
#include <vector>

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

namespace {

bool EqualFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Knuth-Morris-Pratt over case-folded bytes: the first place at or after `from` where `needle`
// lies wholly inside text[from, to), or npos. Time linear in the needle and the text searched.
size_t FindFolded(std::string_view text, size_t from, size_t to, std::string_view needle) {
    std::vector<size_t> border(needle.size(), 0);
    for (size_t i = 1, k = 0; i < needle.size(); ++i) {
        while (k > 0 && Lower(needle[i]) != Lower(needle[k])) k = border[k - 1];
        if (Lower(needle[i]) == Lower(needle[k])) ++k;
        border[i] = k;
    }
    for (size_t i = from, k = 0; i < to; ++i) {
        while (k > 0 && Lower(text[i]) != Lower(needle[k])) k = border[k - 1];
        if (Lower(text[i]) == Lower(needle[k])) ++k;
        if (k == needle.size()) return i + 1 - k;
    }
    return std::string_view::npos;
}

}  // namespace

bool LikeMatches(std::string_view pattern, std::string_view text) {
    // The pattern is literal pieces between "%" signs. The first piece must begin the text and
    // the last must end it; taking every middle piece at its leftmost place is never worse than
    // any other choice, so one forward pass decides, in time linear in pattern and text.
    const size_t firstStar = pattern.find('%');
    if (firstStar == std::string_view::npos) return EqualFolded(pattern, text);
    const size_t lastStar = pattern.rfind('%');
    const std::string_view head = pattern.substr(0, firstStar), tail = pattern.substr(lastStar + 1);
    if (head.size() + tail.size() > text.size()) return false;
    if (!EqualFolded(head, text.substr(0, head.size())) || !EqualFolded(tail, text.substr(text.size() - tail.size())))
        return false;
    size_t at = head.size();
    const size_t end = text.size() - tail.size();
    for (size_t p = firstStar + 1; p < lastStar;) {
        const size_t next = pattern.find('%', p);
        const std::string_view piece = pattern.substr(p, next - p);
        p = next + 1;
        if (piece.empty()) continue;
        const size_t found = FindFolded(text, at, end, piece);
        if (found == std::string_view::npos) return false;
        at = found + piece.size();
    }
    return true;
}

bool FilterRule::Accepts(const Pairwell::MatchDataTable& data, size_t& work) const {
    const auto stored = data.Get(key);
    if (!stored) return false;
    const std::string text = stored->stringValue();
    work += text.size() + value.size();
    if (operation == 2) return LikeMatches(value, text);
    if (operation == 3) return !LikeMatches(value, text);
    if (type == 0) return Compare(operation, text, value);
    const auto a = AsNumber(text), b = AsNumber(value);
    if (!a || !b) return false;
    return Compare(operation, *a, *b);
}

std::vector<FilterRule> FilterRule::ReadList(std::string_view text, size_t maxRules, size_t maxValueLength) {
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
        if (rule.value.size() > maxValueLength) throw std::invalid_argument("filter value too long");
        if (rules.size() == maxRules) throw std::invalid_argument("too many filters");
        rules.push_back(std::move(rule));
        at = segmentEnd + 1;
    }
    return rules;
}

}  // namespace Services
