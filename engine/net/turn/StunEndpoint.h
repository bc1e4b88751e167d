#pragma once
// An IPv4 transport address as the relay protocol carries it, and its XOR form: the port XORed
// with the top 16 bits of the magic cookie, the address with the whole cookie (network order).
//   XOR address value: 0x00, family 0x01, X-Port (2), X-Address (4)   (IPv6, family 0x02, is refused)
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace Engine::Turn {

struct StunEndpoint {
    uint32_t address = 0;  ///< host byte order
    uint16_t port = 0;

    bool operator==(const StunEndpoint&) const = default;
    /// "a.b.c.d:port"
    std::string ToString() const;
    /// "a.b.c.d"
    std::string AddressText() const;
};

/// Dotted IPv4 text, with or without ":port" (then `defaultPort`); none when malformed.
std::optional<StunEndpoint> ParseEndpoint(const std::string& text, uint16_t defaultPort);

inline constexpr uint32_t kMagicCookie = 0x2112A442;
inline constexpr size_t kXorAddressSize = 8;

/// The 8-byte XOR-address value of `endpoint`.
void WriteXorAddress(const StunEndpoint& endpoint, uint8_t out[kXorAddressSize]);
/// Reads an XOR-address value; none unless it is exactly an IPv4 one.
std::optional<StunEndpoint> ReadXorAddress(std::span<const uint8_t> value);

struct StunEndpointHash {
    size_t operator()(const StunEndpoint& e) const {
        return std::hash<uint64_t>()((uint64_t(e.address) << 16) | e.port);
    }
};

}  // namespace Engine::Turn
