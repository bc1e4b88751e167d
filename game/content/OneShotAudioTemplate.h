#pragma once
// "OneShotAudio": what a positional one-shot sound plays on. The audio manager borrows one from
// its pool for each sound, sets the clip and the pitch, and returns it when the sound has played.
#include "engine/core/Template.h"

namespace Ruckmoor {

struct OneShotAudioTuning {
    static constexpr float volume = 1;
    static constexpr float spatialBlend = 1;  ///< fully positional
};

const Engine::Template& OneShotAudioTemplate();

}  // namespace Ruckmoor
