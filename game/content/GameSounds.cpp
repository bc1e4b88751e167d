#include "game/content/GameSounds.h"

#include <cmath>

#include "engine/audio/AudioSynth.h"
#include "engine/audio/Sequencer.h"
#include "game/content/MusicTracks.h"

namespace Ruckmoor::GameSounds {

namespace {
constexpr float kTwoPi = 6.28318530718f;
using Engine::AudioSynth::Decay;
using Engine::AudioSynth::Render;
using Engine::AudioSynth::SynthNoise;
}  // namespace

Engine::AudioClipPtr Shot() {
    return Render("Shot", 0.18f, [](float t, SynthNoise& n) {
        return (0.7f * n.Next() + 0.5f * std::sin(kTwoPi * (900 - 3000 * t) * t)) * Decay(t, 22);
    });
}

Engine::AudioClipPtr Hit() {
    return Render("Hit", 0.12f, [](float t, SynthNoise& n) {
        return (0.4f * n.Next() + 0.7f * std::sin(kTwoPi * 220 * t)) * Decay(t, 35);
    });
}

Engine::AudioClipPtr Explosion() {
    float low = 0;
    return Render("Explosion", 0.9f, [low](float t, SynthNoise& n) mutable {
        low += (n.Next() - low) * 0.08f;  // low-passed noise rumbles instead of hissing
        return (2.5f * low + 0.3f * std::sin(kTwoPi * (70 - 40 * t) * t)) * Decay(t, 4.5f);
    });
}

Engine::AudioClipPtr Pickup() {
    return Render("Pickup", 0.3f, [](float t, SynthNoise&) {
        const float f = Engine::AudioSynth::KeyFrequency(t < 0.1f ? 72 : t < 0.2f ? 76 : 84);
        return 0.5f * std::sin(kTwoPi * f * t) * Decay(std::fmod(t, 0.1f), 12);
    });
}

Engine::AudioClipPtr Flag() {
    // a horn call, a fourth up, over a held fifth: heard across the arena, unlike the pick-up blip
    using Engine::AudioSynth::Instrument;
    Engine::AudioSynth::Sequencer s(150, 1);
    s.Add({0, 0.3f, 67, 0.8f, Instrument::Lead});
    s.Add({0.5f, 1.6f, 72, 1.0f, Instrument::Lead});
    s.Add({0.5f, 1.6f, 48, 0.8f, Instrument::Bass});
    s.Add({0.5f, 1.6f, 55, 0.6f, Instrument::Bass});
    return s.Render("Flag", Engine::AudioSynth::kSampleRate, Engine::AudioSynth::Sequencer::Ending::Once, 0.9f);
}

void RegisterGameSounds() {
    // a second call finds every name taken and changes nothing
    Engine::AudioSynth::Register("Shot", Shot);
    Engine::AudioSynth::Register("Hit", Hit);
    Engine::AudioSynth::Register("Explosion", Explosion);
    Engine::AudioSynth::Register("Pickup", Pickup);
    Engine::AudioSynth::Register("Flag", Flag);
    Engine::AudioSynth::Register("MenuMusic", MusicTracks::MenuMusic);
    Engine::AudioSynth::Register("MatchMusic", MusicTracks::MatchMusic);
}

}  // namespace Ruckmoor::GameSounds
