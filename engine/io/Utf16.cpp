/*
 * Converts text between UTF-8 and UTF-16, one code point per step, and gives up on the first
 * malformed one, so a caller gets the whole text or nothing.
 */
#include "engine/io/Utf16.h"

#include "engine/core/Utf8.h"

namespace Engine {

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // No code point needs more UTF-16 units than UTF-8 bytes, so the buffer never has to grow.
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        const auto c = NextCodePoint(utf8, pos);
        if (!c) return std::nullopt;
        if (*c < 0x10000) {
            out.push_back(static_cast<char16_t>(*c));
        } else {
            // U+1F600 leaves v = 0xF600: its top ten bits, 0x3D, give 0xD83D and its low ten,
            // 0x200, give 0xDE00.
            const char32_t v = *c - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
    }
    return out;
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char32_t unit = utf16[i];
        if (unit < 0xD800 || unit > 0xDFFF) {
            AppendUtf8(out, unit);
            continue;
        }
        // a high surrogate must be followed by a low one; a low one alone is an orphan
        if (unit > 0xDBFF || i + 1 == utf16.size()) return std::nullopt;
        const char32_t low = utf16[i + 1];
        if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        // The low surrogate was consumed with its partner; visited again, it would count as an
        // orphan.
        ++i;
    }
    return out;
}

}  // namespace Engine
