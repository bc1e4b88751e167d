#pragma once
// The state of one asynchronous read or write, checked once per frame by its starter.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Engine {

struct IoOperation {
    bool done = false;
    std::error_code error;  ///< set when it failed (a closed connection gives operation_aborted)
    size_t bytes = 0;       ///< bytes moved once done
};

/// A socket operation that could not be begun or finished.
struct SocketError : std::runtime_error {
    SocketError(const std::string& what, std::error_code code) : std::runtime_error(what), code(code) {}
    std::error_code code;
};

}  // namespace Engine
