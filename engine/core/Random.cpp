#include "engine/core/Random.h"

#include "engine/core/Device.h"

namespace Engine {

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // rejection keeps the draw unbiased for spans that do not divide 2^64
    const uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    uint64_t draw;
    do {
        draw = engine_();
    } while (draw >= limit);
    return static_cast<int>(min + static_cast<int64_t>(draw % span));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps reaches both 0 and 1 exactly
    constexpr uint32_t kSteps = (1u << 24) - 1;
    return static_cast<float>(static_cast<double>(engine_() >> 40) / kSteps);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

glm::vec2 Random::InsideUnitCircle() {
    for (;;) {
        const float x = Range(-1.0f, 1.0f), y = Range(-1.0f, 1.0f);
        if (x * x + y * y <= 1.0f) return {x, y};
    }
}

Random& Random::Current() { return Device::Current().random; }

}  // namespace Engine
