#include "engine/net/turn/StunEndpoint.h"

#include <charconv>

namespace Engine::Turn {

std::string StunEndpoint::AddressText() const {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::string StunEndpoint::ToString() const { return AddressText() + ":" + std::to_string(port); }

namespace {
bool ParseNumber(std::string_view text, uint32_t max, uint32_t& out) {
    if (text.empty() || text.size() > 5) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out <= max;
}
}  // namespace

std::optional<StunEndpoint> ParseEndpoint(const std::string& text, uint16_t defaultPort) {
    std::string_view rest = text;
    StunEndpoint e{.port = defaultPort};
    if (const size_t colon = rest.find(':'); colon != std::string_view::npos) {
        uint32_t port = 0;
        if (!ParseNumber(rest.substr(colon + 1), 65535, port) || port == 0) return std::nullopt;
        e.port = static_cast<uint16_t>(port);
        rest = rest.substr(0, colon);
    }
    for (int i = 0; i < 4; ++i) {
        const size_t dot = i < 3 ? rest.find('.') : rest.size();
        if (dot == std::string_view::npos) return std::nullopt;
        uint32_t part = 0;
        if (!ParseNumber(rest.substr(0, dot), 255, part)) return std::nullopt;
        e.address = (e.address << 8) | part;
        rest = i < 3 ? rest.substr(dot + 1) : std::string_view();
    }
    return e;
}

void WriteXorAddress(const StunEndpoint& endpoint, uint8_t out[kXorAddressSize]) {
    const uint16_t xport = endpoint.port ^ static_cast<uint16_t>(kMagicCookie >> 16);
    const uint32_t xaddress = endpoint.address ^ kMagicCookie;
    out[0] = 0;
    out[1] = 0x01;
    out[2] = static_cast<uint8_t>(xport >> 8);
    out[3] = static_cast<uint8_t>(xport);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(xaddress >> (24 - 8 * i));
}

std::optional<StunEndpoint> ReadXorAddress(std::span<const uint8_t> value) {
    if (value.size() != kXorAddressSize || value[1] != 0x01) return std::nullopt;
    StunEndpoint e;
    e.port = static_cast<uint16_t>(((value[2] << 8) | value[3]) ^ (kMagicCookie >> 16));
    uint32_t x = 0;
    for (int i = 0; i < 4; ++i) x = (x << 8) | value[4 + i];
    e.address = x ^ kMagicCookie;
    return e;
}

}  // namespace Engine::Turn
