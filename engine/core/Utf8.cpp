/*
 * Checks, decodes, encodes and repairs UTF-8. ValidPrefix judges the bytes at one position, and
 * the reading functions rest on it, directly or through Utf8SequenceLength, so they agree on what
 * is well-formed. The loops step from sequence to sequence, and each must handle a length of 0,
 * which would otherwise leave it standing still.
 */
#include "engine/core/Utf8.h"

namespace Engine {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Plain char may be signed, in which case bytes from 0x80 up would compare as negative numbers.
unsigned char At(std::string_view text, size_t i) { return static_cast<unsigned char>(text[i]); }

// Table 3-7 of the Unicode standard: the lead byte fixes the length and the range of the
// second byte; every later byte is 80..BF. Returns how many bytes form a valid prefix of a
// sequence (the maximal subpart), and sets `complete` when that prefix is a whole character.
size_t ValidPrefix(std::string_view text, size_t at, bool& complete) {
    complete = false;
    const unsigned char lead = At(text, at);
    size_t length = 0;
    // These bounds hold for the second byte and are narrowed for some leads. After E0, a byte
    // below A0 would spell a value under U+0800, which already fits in two bytes; F0 with a byte
    // below 90 is the same case for U+10000.
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80) {
        complete = true;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead == 0xE0) length = 3, low = 0xA0;
    else if (lead == 0xED) length = 3, high = 0x9F;  // no surrogates
    else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
    else if (lead == 0xF0) length = 4, low = 0x90;
    else if (lead == 0xF4) length = 4, high = 0x8F;  // nothing above U+10FFFF
    else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
    else return 0;                                    // C0, C1, F5..FF, stray continuation bytes
    size_t n = 1;
    // Stops before the first byte that does not fit: E2 82 41 returns 2, incomplete, so the caller
    // reads 41 afresh as a letter.
    for (; n < length && at + n < text.size(); ++n) {
        const unsigned char b = At(text, at + n);
        const unsigned char lo = n == 1 ? low : 0x80, hi = n == 1 ? high : 0xBF;
        if (b < lo || b > hi) return n;
    }
    complete = n == length;
    return n;
}

bool IsControl(std::string_view text, size_t at, size_t length) {
    const unsigned char b = At(text, at);
    if (length == 1) return b < 0x20 || b == 0x7F;
    // These controls are the pairs C2 80 to C2 9F; C2 A0, the no-break space, is kept.
    return length == 2 && b == 0xC2 && At(text, at + 1) <= 0x9F;  // U+0080..U+009F
}

}  // namespace

size_t Utf8SequenceLength(std::string_view text, size_t at) {
    if (at >= text.size()) return 0;
    bool complete = false;
    const size_t n = ValidPrefix(text, at, complete);
    return complete ? n : 0;
}

std::optional<char32_t> NextCodePoint(std::string_view text, size_t& pos) {
    const size_t n = Utf8SequenceLength(text, pos);
    if (n == 0) return std::nullopt;
    // Indexed by sequence length, the mask strips the length marker from the lead byte. E2 82 AC
    // gives 2, then 0x82, then 0x20AC, the euro sign.
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = At(text, pos) & kLeadBits[n];
    for (size_t k = 1; k < n; ++k) c = (c << 6) | (At(text, pos + k) & 0x3F);
    pos += n;
    return c;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string RepairUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        bool complete = false;
        const size_t n = ValidPrefix(text, i, complete);
        if (complete) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out.append(kReplacement);
            // A length of 0 means the byte cannot start a sequence, so one byte is skipped to keep
            // moving. A cut-off prefix is skipped whole: FF E2 82 42 becomes two replacements and
            // a B.
            i += n == 0 ? 1 : n;
        }
    }
    return out;
}

std::string CleanName(std::string_view text) {
    const std::string repaired = RepairUtf8(text);
    std::string out;
    out.reserve(repaired.size());
    for (size_t i = 0; i < repaired.size();) {
        // The length is at least 1 here because the text was repaired first; on raw text a 0 would
        // loop forever.
        const size_t n = Utf8SequenceLength(repaired, i);
        if (!IsControl(repaired, i, n)) out.append(repaired, i, n);
        i += n;
    }
    return out;
}

std::string_view Utf8Prefix(std::string_view text, size_t maxBytes) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t n = Utf8SequenceLength(text, end);
        // The character that would pass the limit is left out whole: an "a" followed by a two-byte
        // letter, cut at 2 bytes, gives "a". Ill-formed text also ends the prefix.
        if (n == 0 || end + n > maxBytes) break;
        end += n;
    }
    return text.substr(0, end);
}

}  // namespace Engine
