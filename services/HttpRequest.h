#pragma once
// An HTTP/1.x request as our services read it, and the reader of its head. The head is the
// request line and the header lines up to the blank line; both CRLF and bare LF end a line.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Services {

struct HttpRequest {
    std::string method;  ///< "GET", "POST", ...
    std::string target;  ///< the path and query as sent
    std::string version; ///< "HTTP/1.0" or "HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string remoteAddress;

    /// The value of the first header of that name (any letter case), or none.
    std::optional<std::string> Header(std::string_view name) const;
};

/// Where the head ends in `bytes` (just past its blank line), or none while it is incomplete.
std::optional<size_t> HttpHeadEnd(std::string_view bytes);

/// Reads a complete head; none when it is malformed (request line, header syntax, version).
std::optional<HttpRequest> ReadHttpHead(std::string_view head);

}  // namespace Services
