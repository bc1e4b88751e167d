/*
 * Cuts text to the fixed capacity and converts it to and from its 32-byte wire form, in which the
 * length separates the text from its padding.
 */
#include "engine/net/FixedText32.h"

namespace Engine {

std::string FixedText32::Fit(std::string_view text) {
    return std::string(Utf8Prefix(RepairUtf8(text), kCapacity));
}

void WireCodec<FixedText32>::Write(WireWriter& w, const FixedText32& v) {
    const std::string& s = v.str();
    w.Le(static_cast<uint16_t>(s.size()));
    uint8_t body[FixedText32::kWireSize - 2] = {};
    // Fit keeps s to at most 29 bytes, so the 30-byte body ends in at least one zero.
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
