#pragma once
// The game's sounds, made at start so the repository carries no recordings. All are mono at
// 22050 Hz and the same on every run (the noise comes from fixed seeds). Scenes and templates
// refer to them by name once RegisterGameSounds() has run:
//   "Shot" 0.18 s noise crack over a falling chirp      "Hit" 0.12 s dull thud
//   "Explosion" 0.9 s low rumble                         "Pickup" 0.3 s three rising blips
//   "Flag" about 1 s horn call, a fourth up over a fifth
//   "MenuMusic", "MatchMusic"  the music loops (MusicTracks.h)
#include "engine/audio/AudioClip.h"

namespace Ruckmoor::GameSounds {

Engine::AudioClipPtr Shot();
Engine::AudioClipPtr Hit();
Engine::AudioClipPtr Explosion();
Engine::AudioClipPtr Pickup();
Engine::AudioClipPtr Flag();

/// Names every sound and track above in the engine's clip table (once a process is enough).
void RegisterGameSounds();

}  // namespace Ruckmoor::GameSounds
