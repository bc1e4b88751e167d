/*
 * Judges host and port text by form alone; nothing is looked up. Port text passes a length and
 * digit test and then the same range check as a numeric port.
 */
#include "engine/io/HostAddress.h"

#include <cctype>
#include <charconv>

#include "engine/io/IpAddress.h"

namespace Engine {

std::optional<uint16_t> ParsePort(std::string_view text) {
    // At most five digits means at most 99999, so from_chars cannot overflow the int; "00080"
    // still gives 80.
    if (text.empty() || text.size() > 5) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return PortFromNumber(value);
}

std::optional<uint16_t> PortFromNumber(int64_t port) {
    if (port < 1 || port > 65535) return std::nullopt;
    return static_cast<uint16_t>(port);
}

bool IsHostText(std::string_view text) {
    if (CanonicalIpAddress(text)) return true;
    if (text.empty() || text.size() > 253) return false;
    size_t labelStart = 0;
    // Runs one step past the end so that the last label is checked too; "a." ends in an empty
    // label and is refused.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '.') {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (!std::isalnum(c) && c != '-') return false;
            continue;
        }
        const std::string_view label = text.substr(labelStart, i - labelStart);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        labelStart = i + 1;
    }
    return true;
}

}  // namespace Engine
