#pragma once
// Hosts and ports written as text by someone else (a listed match, a registry entry), checked
// before anything connects to them or stores them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

struct HostAddress {
    std::string host;   ///< an IP address or a host name
    uint16_t port = 0;  ///< [Limit: 1..65535]
};

/// A decimal port 1..65535, digits only; none otherwise.
std::optional<uint16_t> ParsePort(std::string_view text);
/// `port` as a port; none outside 1..65535.
std::optional<uint16_t> PortFromNumber(int64_t port);

/// An IP address in text form, or a host name: dot-separated labels of letters, digits and
/// inner hyphens, at most 253 characters.
bool IsHostText(std::string_view text);

}  // namespace Engine
