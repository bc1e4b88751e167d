/*
 * Converts address text to binary and back, so that different spellings of one address compare
 * equal: "0:0:0:0:0:0:0:1" becomes "::1". IPv4 is tried first, then IPv6.
 */
#include "engine/io/IpAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace Engine {

std::optional<std::string> CanonicalIpAddress(std::string_view text) {
    // INET6_ADDRSTRLEN counts the terminating zero, so text of that length or more cannot be an
    // address.
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return std::nullopt;
    const std::string input(text);
    char canonical[INET6_ADDRSTRLEN] = {};
    in_addr v4;
    if (inet_pton(AF_INET, input.c_str(), &v4) == 1 && inet_ntop(AF_INET, &v4, canonical, sizeof canonical))
        return std::string(canonical);
    in6_addr v6;
    if (inet_pton(AF_INET6, input.c_str(), &v6) == 1 && inet_ntop(AF_INET6, &v6, canonical, sizeof canonical))
        return std::string(canonical);
    return std::nullopt;
}

}  // namespace Engine
