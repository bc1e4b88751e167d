/*
 * Limits lines per window, which opens at the first call after the previous one has run out.
 */
#include "engine/core/LogThrottle.h"

#include <string>

namespace Engine {

void LogThrottle::Write(Log& log, LogLevel level, std::string_view text, double now) {
    if (now - windowStart_ >= window_) {
        windowStart_ = now;
        written_ = 0;
    }
    if (written_ >= burst_) {
        ++held_;
        ++suppressedTotal_;
        return;
    }
    ++written_;
    // With burst 5, eight quick calls write five lines; the next window's first line reports 3
    // held back.
    if (held_ == 0) return log.Write(level, text);
    log.Write(level, std::string(text) + " (" + std::to_string(held_) + " similar lines held back)");
    held_ = 0;
}

}  // namespace Engine
