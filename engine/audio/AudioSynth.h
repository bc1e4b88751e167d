#pragma once
// The game's sounds, made at start so the repository carries no recordings. All are mono at
// 22050 Hz and the same on every run (the noise comes from a fixed seed).
//   "Shot" 0.18 s   "Hit" 0.12 s   "Explosion" 0.9 s   "Pickup" 0.3 s
//   "MenuMusic" and "MatchMusic": 8-second loops
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace Engine::AudioSynth {

constexpr int kSampleRate = 22050;

AudioClipPtr Shot();
AudioClipPtr Hit();
AudioClipPtr Explosion();
AudioClipPtr Pickup();
AudioClipPtr MenuMusic();
AudioClipPtr MatchMusic();

/// The clip with this name (made once per process and shared), or null.
AudioClipPtr Find(std::string_view name);

}  // namespace Engine::AudioSynth
