#pragma once
// Reading IP addresses written as text.
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

/// The canonical text of an IPv4 or IPv6 address ("::ffff:1.2.3.4" stays IPv6), or none when
/// `text` is not exactly an address.
std::optional<std::string> CanonicalIpAddress(std::string_view text);

}  // namespace Engine
