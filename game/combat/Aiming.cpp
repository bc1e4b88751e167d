#include "game/combat/Aiming.h"

#include <cmath>

#include "game/combat/PlayerRules.h"

namespace Ruckmoor {

float StickAngle(Engine::Vec2 direction) {
    float degrees = std::atan2(direction.x, direction.y) * 57.29577951308232f;
    if (degrees < 0) degrees += 360.0f;
    return degrees >= 360.0f ? 0.0f : degrees;  // -tiny + 360 rounds to 360 in floats
}

int TurretDelta(int held, int wanted) {
    // in 64 bits: a replicated value is any 32-bit integer, and the difference must not overflow
    long long d = static_cast<long long>(wanted) - held;
    d -= 360 * static_cast<long long>(std::floor(static_cast<double>(d) / 360.0));
    if (d > 180) d -= 360;
    return static_cast<int>(d);
}

int32_t WrapTurretRotation(int32_t degrees) {
    if (degrees >= PlayerRules::lowestTurretRotation && degrees <= PlayerRules::highestTurretRotation) return degrees;
    const int64_t wrapped = ((static_cast<int64_t>(degrees) % 360) + 360) % 360;
    return static_cast<int32_t>(wrapped);
}

}  // namespace Ruckmoor
