#pragma once
// Keeps lines that outside input can repeat at will (a peer's malformed messages, calls for
// objects that do not exist) from flooding the log: at most `burst` lines pass per `window` of
// real time, the rest are counted, and the next line that passes says how many were held back.
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"

namespace Engine {

class LogThrottle {
public:
    explicit LogThrottle(int burst = 5, double window = 1.0) : burst_(burst), window_(window) {}

    /// Writes `text` to `log` unless the window's lines are used up.
    /// @param now  [Units: s of real time]
    void Write(Log& log, LogLevel level, std::string_view text, double now);

    uint64_t suppressed() const { return suppressedTotal_; }

private:
    int burst_;
    double window_;
    double windowStart_ = -1e300;
    int written_ = 0;
    uint64_t held_ = 0;
    uint64_t suppressedTotal_ = 0;
};

}  // namespace Engine
