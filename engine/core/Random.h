#pragma once
// One seedable generator per device; every random draw of the game goes through it so that a
// headless run with a fixed seed and frame time repeats exactly.
#include <cstdint>
#include <random>

#include <glm/vec2.hpp>

namespace Engine {

class Random {
public:
    explicit Random(uint64_t seed = 0x5eed) : engine_(seed) {}
    void Seed(uint64_t seed) { engine_.seed(seed); }

    /// Uniform integer in [min, maxExclusive); returns min when the range is empty.
    int Range(int min, int maxExclusive);
    /// Uniform float in [min, max], both ends included.
    float Range(float min, float max);
    /// Uniform float in [0, 1], both ends included.
    float Value();
    /// Uniform point inside the unit disc.
    glm::vec2 InsideUnitCircle();
    /// Uniform 32-bit unsigned value.
    uint32_t NextUInt() { return static_cast<uint32_t>(engine_()); }

    /// The generator of the current device.
    static Random& Current();

private:
    std::mt19937_64 engine_;
};

}  // namespace Engine
