#include "services/HttpRequest.h"

#include <algorithm>
#include <cctype>

namespace Services {

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool IsToken(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 32 && u < 127 && c != ':' && c != '(' && c != ')' && c != '"' && c != '/' && c != '\\';
    });
}

std::string_view TakeLine(std::string_view& rest) {
    const size_t at = rest.find('\n');
    std::string_view line = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

std::optional<std::string> HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (EqualNoCase(key, name)) return value;
    return std::nullopt;
}

std::optional<size_t> HttpHeadEnd(std::string_view bytes) {
    for (size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1)) {
        if (at + 1 < bytes.size() && bytes[at + 1] == '\n') return at + 2;
        if (at + 2 < bytes.size() && bytes[at + 1] == '\r' && bytes[at + 2] == '\n') return at + 3;
    }
    return std::nullopt;
}

std::optional<HttpRequest> ReadHttpHead(std::string_view head) {
    HttpRequest request;
    std::string_view rest = head;
    const std::string_view first = TakeLine(rest);
    const size_t a = first.find(' '), b = a == std::string_view::npos ? a : first.find(' ', a + 1);
    if (b == std::string_view::npos || first.find(' ', b + 1) != std::string_view::npos) return std::nullopt;
    request.method = std::string(first.substr(0, a));
    request.target = std::string(first.substr(a + 1, b - a - 1));
    request.version = std::string(first.substr(b + 1));
    if (!IsToken(request.method) || request.target.empty() ||
        (request.version != "HTTP/1.0" && request.version != "HTTP/1.1"))
        return std::nullopt;
    for (std::string_view line = TakeLine(rest); !line.empty(); line = TakeLine(rest)) {
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) return std::nullopt;
        request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(Trim(line.substr(colon + 1))));
    }
    return request;
}

}  // namespace Services
