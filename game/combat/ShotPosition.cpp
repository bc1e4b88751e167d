#include "game/combat/ShotPosition.h"

#include <cmath>
#include <limits>

namespace Ruckmoor {

int16_t EncodeTenths(float coordinate) {
    const double tenths = static_cast<double>(coordinate) * 10.0;
    // a value beyond 32 bits (or NaN) has no defined truncation; the wire keeps the low 16 bits
    // of the 32-bit value, so saturating first changes nothing a real arena can reach
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    const int32_t whole = std::isnan(tenths) ? 0 : tenths <= lo ? INT32_MIN : tenths >= hi ? INT32_MAX
                                                                             : static_cast<int32_t>(std::trunc(tenths));
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(whole) & 0xFFFFu));
}

float DecodeTenths(int16_t tenths) { return static_cast<float>(tenths) / 10.0f; }

}  // namespace Ruckmoor
