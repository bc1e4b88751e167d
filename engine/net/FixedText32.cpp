#include "engine/net/FixedText32.h"

namespace Engine {

namespace {
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}
}  // namespace

std::string FixedText32::Fit(std::string_view text) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t n = SequenceLength(static_cast<unsigned char>(text[end]));
        if (n == 0 || end + n > text.size() || end + n > kCapacity) break;
        end += n;
    }
    return std::string(text.substr(0, end));
}

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t n = SequenceLength(lead);
        if (n == 0 || i + n > text.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

void WireCodec<FixedText32>::Write(WireWriter& w, const FixedText32& v) {
    const std::string& s = v.str();
    w.Le(static_cast<uint16_t>(s.size()));
    uint8_t body[FixedText32::kWireSize - 2] = {};
    std::memcpy(body, s.data(), s.size());
    w.Raw(body, sizeof body);
}

bool WireCodec<FixedText32>::Read(WireReader& r, FixedText32& v) {
    uint16_t length = 0;
    uint8_t body[FixedText32::kWireSize - 2] = {};
    if (!r.Le(length) || !r.Raw(body, sizeof body)) return false;
    if (length > FixedText32::kCapacity) return r.Fail();
    const std::string_view text(reinterpret_cast<const char*>(body), length);
    if (!IsValidUtf8(text)) return r.Fail();
    v = FixedText32(text);
    return true;
}

}  // namespace Engine
