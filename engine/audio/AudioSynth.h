#pragma once
// Sounds made in code, so a game needs to carry no recordings: a renderer of a wave over time
// into a mono clip, and a process-wide table of named clips that a game fills at start-up (each
// clip made on its first use and shared from then on). Scenes and templates find clips by name.
// The synthesiser's instruments and scores are in Sequencer.h; the noise in SynthNoise.h.
#include <functional>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SynthNoise.h"

namespace Engine::AudioSynth {

constexpr int kSampleRate = 22050;

/// [Limit: -1..1, clamped] the sample at `t` seconds; `noise` starts from the same seed each clip.
using Wave = std::function<float(float t, SynthNoise& noise)>;

/// `seconds` of `wave`, mono at kSampleRate: the same on every run.
AudioClipPtr Render(std::string name, float seconds, const Wave& wave);
/// exp(-t * rate): the envelope of a struck sound.
float Decay(float t, float rate);

/// Names a clip that `make` makes on its first Find. False (and nothing changes) when the name
/// is taken.
bool Register(std::string name, AudioClipPtr (*make)());
/// The clip with this name (made once per process and shared), or null.
AudioClipPtr Find(std::string_view name);

}  // namespace Engine::AudioSynth
