#include "engine/audio/AudioSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/audio/Sequencer.h"
#include "engine/audio/SynthNoise.h"

namespace Engine::AudioSynth {

namespace {

constexpr float kTwoPi = 6.28318530718f;

using Noise = SynthNoise;

// The samples are made when a clip is first played: a headless run, which plays none, and each of
// the many templates that hold the same sound pay nothing for them.
AudioClipPtr Render(const char* name, float seconds, std::function<float(float t, Noise&)> wave) {
    const auto count = static_cast<size_t>(seconds * kSampleRate);
    return std::make_shared<const AudioClip>(name, kSampleRate, count, [count, wave = std::move(wave)]() mutable {
        std::vector<int16_t> samples(count);
        Noise noise;
        for (size_t i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / kSampleRate;
            samples[i] = static_cast<int16_t>(std::clamp(wave(t, noise), -1.0f, 1.0f) * 32000.0f);
        }
        return samples;
    });
}

float Decay(float t, float rate) { return std::exp(-t * rate); }

}  // namespace

AudioClipPtr Shot() {
    return Render("Shot", 0.18f, [](float t, Noise& n) {
        return (0.7f * n.Next() + 0.5f * std::sin(kTwoPi * (900 - 3000 * t) * t)) * Decay(t, 22);
    });
}

AudioClipPtr Hit() {
    return Render("Hit", 0.12f, [](float t, Noise& n) {
        return (0.4f * n.Next() + 0.7f * std::sin(kTwoPi * 220 * t)) * Decay(t, 35);
    });
}

AudioClipPtr Explosion() {
    float low = 0;
    return Render("Explosion", 0.9f, [low](float t, Noise& n) mutable {
        low += (n.Next() - low) * 0.08f;  // low-passed noise rumbles instead of hissing
        return (2.5f * low + 0.3f * std::sin(kTwoPi * (70 - 40 * t) * t)) * Decay(t, 4.5f);
    });
}

AudioClipPtr Pickup() {
    return Render("Pickup", 0.3f, [](float t, Noise&) {
        const float f = KeyFrequency(t < 0.1f ? 72 : t < 0.2f ? 76 : 84);
        return 0.5f * std::sin(kTwoPi * f * t) * Decay(std::fmod(t, 0.1f), 12);
    });
}

AudioClipPtr Flag() {
    // a horn call, a fourth up, over a held fifth: heard across the arena, unlike the pick-up blip
    Sequencer s(150, 1);
    s.Add({0, 0.3f, 67, 0.8f, Instrument::Lead});
    s.Add({0.5f, 1.6f, 72, 1.0f, Instrument::Lead});
    s.Add({0.5f, 1.6f, 48, 0.8f, Instrument::Bass});
    s.Add({0.5f, 1.6f, 55, 0.6f, Instrument::Bass});
    return s.Render("Flag", kSampleRate, Sequencer::Ending::Once, 0.9f);
}

AudioClipPtr Find(std::string_view name) {
    struct Entry {
        std::string_view name;
        AudioClipPtr (*make)();
    };
    static constexpr std::array<Entry, 7> table = {{{"Shot", Shot}, {"Hit", Hit}, {"Explosion", Explosion},
                                                    {"Pickup", Pickup}, {"Flag", Flag}, {"MenuMusic", MenuMusic},
                                                    {"MatchMusic", MatchMusic}}};
    static std::array<AudioClipPtr, table.size()> made;
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].name == name) {
            if (!made[i]) made[i] = table[i].make();
            return made[i];
        }
    return nullptr;
}

}  // namespace Engine::AudioSynth
