#pragma once
// The game's two music loops, scored for the engine's sequencer:
//   "MenuMusic"  8 bars at 84 beats a minute, A minor, calm (about 22.9 s)
//   "MatchMusic" 8 bars at 128 beats a minute, E minor, driving (15 s)
// Each is whole bars whose last notes ring on into the first samples: they loop without a seam.
#include "engine/audio/AudioClip.h"

namespace Ruckmoor::MusicTracks {

Engine::AudioClipPtr MenuMusic();
Engine::AudioClipPtr MatchMusic();

}  // namespace Ruckmoor::MusicTracks
