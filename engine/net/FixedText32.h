#pragma once
// A text of fixed capacity: 32 bytes on the wire, holding at most 29 bytes of UTF-8.
//   offset 0   uint16 byte length (0..29)
//   offset 2   29 bytes of UTF-8, zero padded
//   offset 31  one zero byte
// Text is repaired to well-formed UTF-8 first (engine/core/Utf8.h), then a longer text is cut
// after the last whole character that fits, so a name never ends in half a character. The wire
// form is refused unless it is well-formed UTF-8 by the same rule.
#include <string>
#include <string_view>

#include "engine/core/Utf8.h"
#include "engine/net/Wire.h"

namespace Engine {

class FixedText32 {
public:
    static constexpr size_t kCapacity = 29;
    static constexpr size_t kWireSize = 32;

    FixedText32() = default;
    FixedText32(std::string_view text) : text_(Fit(text)) {}  // NOLINT: implicit like a string
    FixedText32(const char* text) : FixedText32(std::string_view(text)) {}  // NOLINT

    const std::string& str() const { return text_; }
    bool empty() const { return text_.empty(); }
    bool operator==(const FixedText32& other) const = default;

    /// `text` repaired, then its longest prefix of at most 29 bytes that ends on a character boundary.
    static std::string Fit(std::string_view text);

private:
    std::string text_;
};

template <>
struct WireCodec<FixedText32> {
    static void Write(WireWriter& w, const FixedText32& v);
    static bool Read(WireReader& r, FixedText32& v);
};

}  // namespace Engine
