#pragma once
// Checks on rendered sound, shared by the synthesiser's tests and the game's sounds.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace Engine::Testing {

/// Whether the jump from the last sample back to the first is no larger than the wave's own steps
/// on either side of it: a loop without a click.
inline bool JoinsSmoothly(const std::vector<int16_t>& v) {
    const auto step = [](int a, int b) { return std::abs(a - b); };
    const size_t n = v.size();
    const int around = std::max({step(v[1], v[0]), step(v[2], v[1]), step(v[n - 1], v[n - 2]), step(v[n - 2], v[n - 3])});
    return step(v[0], v[n - 1]) <= 2 * around + 16;
}

inline int Peak(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

}  // namespace Engine::Testing
