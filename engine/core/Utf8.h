#pragma once
// The one rule for text that comes from outside (names, messages, files): well-formed UTF-8 as
// RFC 3629 has it. Overlong forms, surrogates (U+D800..U+DFFF), code points above U+10FFFF and
// cut-off sequences are ill-formed. Repair replaces each maximal ill-formed part with U+FFFD,
// the practice Unicode recommends, so every reader counts replacements alike.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

/// True when every byte of `text` belongs to a well-formed sequence.
bool IsValidUtf8(std::string_view text);

/// Length (1..4) of the well-formed sequence starting at `at`, or 0 when none starts there.
size_t Utf8SequenceLength(std::string_view text, size_t at);

/// The code point of the well-formed sequence at `pos`, advancing `pos` past it; none (and `pos`
/// unchanged) where the text is ill-formed.
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& pos);

/// Appends the UTF-8 form of `c` [Limit: a code point, not a surrogate].
void AppendUtf8(std::string& out, char32_t c);

/// `text` with every ill-formed part replaced by U+FFFD; well-formed text comes back unchanged.
std::string RepairUtf8(std::string_view text);

/// A name fit to show and store: repaired, and without control characters (U+0000..U+001F,
/// U+007F..U+009F), which could break lines, logs or terminals.
std::string CleanName(std::string_view text);

/// The longest prefix of well-formed `text` of at most `maxBytes` bytes that ends on a
/// character boundary.
std::string_view Utf8Prefix(std::string_view text, size_t maxBytes);

}  // namespace Engine
