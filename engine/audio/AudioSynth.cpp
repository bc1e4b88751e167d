#include "engine/audio/AudioSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

namespace Engine::AudioSynth {

namespace {

constexpr float kTwoPi = 6.28318530718f;

/// A small deterministic noise source (xorshift), so the clips are identical on every run.
struct Noise {
    uint32_t state = 0x9E3779B9u;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 4294967295.0f * 2 - 1;
    }
};

AudioClipPtr Render(const char* name, float seconds, const std::function<float(float t, Noise&)>& wave) {
    const auto count = static_cast<size_t>(seconds * kSampleRate);
    std::vector<int16_t> samples(count);
    Noise noise;
    for (size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        samples[i] = static_cast<int16_t>(std::clamp(wave(t, noise), -1.0f, 1.0f) * 32000.0f);
    }
    return std::make_shared<const AudioClip>(name, kSampleRate, std::move(samples));
}

float Decay(float t, float rate) { return std::exp(-t * rate); }

/// Note frequency from semitones above A4.
float Note(float semitones) { return 440.0f * std::pow(2.0f, semitones / 12.0f); }

AudioClipPtr Music(const char* name, const std::array<int, 4>& chords, float tempo, float brightness) {
    const float beat = 60.0f / tempo;
    return Render(name, 8.0f, [=](float t, Noise& n) {
        const int bar = static_cast<int>(t / (beat * 4)) % 4;
        const int step = static_cast<int>(t / (beat / 2));
        const float inStep = std::fmod(t, beat / 2);
        static constexpr std::array<int, 4> arpeggio = {0, 4, 7, 12};
        const float root = static_cast<float>(chords[static_cast<size_t>(bar)]);
        const float lead = std::sin(kTwoPi * Note(root + static_cast<float>(arpeggio[static_cast<size_t>(step % 4)])) * t);
        const float bass = std::sin(kTwoPi * Note(root - 24) * t) > 0 ? 1.0f : -1.0f;
        const float kick = inStep < 0.08f && step % 2 == 0 ? std::sin(kTwoPi * 60 * inStep) * Decay(inStep, 30) : 0;
        const float hat = step % 2 == 1 ? n.Next() * Decay(inStep, 60) * 0.15f : 0;
        return 0.28f * lead * Decay(inStep, 6 / brightness) + 0.12f * bass + 0.5f * kick + hat;
    });
}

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
        const float f = t < 0.1f ? Note(3) : t < 0.2f ? Note(7) : Note(15);
        return 0.5f * std::sin(kTwoPi * f * t) * Decay(std::fmod(t, 0.1f), 12);
    });
}

AudioClipPtr MenuMusic() { return Music("MenuMusic", {0, -4, 3, -2}, 96, 0.8f); }
AudioClipPtr MatchMusic() { return Music("MatchMusic", {-5, -5, -2, 0}, 128, 1.2f); }

AudioClipPtr Find(std::string_view name) {
    struct Entry {
        std::string_view name;
        AudioClipPtr (*make)();
    };
    static constexpr std::array<Entry, 6> table = {{{"Shot", Shot}, {"Hit", Hit}, {"Explosion", Explosion},
                                                    {"Pickup", Pickup}, {"MenuMusic", MenuMusic}, {"MatchMusic", MatchMusic}}};
    static std::array<AudioClipPtr, 6> made;
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].name == name) {
            if (!made[i]) made[i] = table[i].make();
            return made[i];
        }
    return nullptr;
}

}  // namespace Engine::AudioSynth
