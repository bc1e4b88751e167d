#pragma once
// The game's sounds, made at start so the repository carries no recordings. All are mono at
// 22050 Hz and the same on every run (the noise comes from fixed seeds). Scenes and templates
// refer to them by name:
//   "Shot" 0.18 s noise crack over a falling chirp      "Hit" 0.12 s dull thud
//   "Explosion" 0.9 s low rumble                         "Pickup" 0.3 s three rising blips
//   "Flag" about 1 s horn call, a fourth up over a fifth
//   "MenuMusic"  8 bars at 84 beats a minute, A minor, calm (about 22.9 s)
//   "MatchMusic" 8 bars at 128 beats a minute, E minor, driving (15 s)
// The music clips are whole bars whose last notes ring on into the first samples: they loop
// without a seam.
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace Engine::AudioSynth {

constexpr int kSampleRate = 22050;

AudioClipPtr Shot();
AudioClipPtr Hit();
AudioClipPtr Explosion();
AudioClipPtr Pickup();
AudioClipPtr Flag();
AudioClipPtr MenuMusic();
AudioClipPtr MatchMusic();

/// The clip with this name (made once per process and shared), or null.
AudioClipPtr Find(std::string_view name);

}  // namespace Engine::AudioSynth
