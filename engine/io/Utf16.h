#pragma once
// Converting text between UTF-8 (how the engine keeps text) and UTF-16 (what some wire forms
// carry). Both directions validate: malformed input gives no result, never a guess. UTF-8 is
// judged by the one rule of engine/core/Utf8.h.
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

/// The UTF-16 code units of `utf8`; none when `utf8` is not well-formed UTF-8 (overlong forms,
/// encoded surrogates, code points past U+10FFFF, cut or stray continuation bytes).
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);

/// The UTF-8 form of `utf16`; none when it holds a surrogate without its partner.
std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16);

}  // namespace Engine
