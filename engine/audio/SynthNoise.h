#pragma once
// Deterministic white noise for the synthesised sounds (xorshift), so every clip is the same on
// every run and every machine.
#include <cstdint>

namespace Engine::AudioSynth {

struct SynthNoise {
    uint32_t state = 0x9E3779B9u;  ///< never 0
    /// [Limit: -1..1]
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 4294967295.0f * 2 - 1;
    }
};

}  // namespace Engine::AudioSynth
