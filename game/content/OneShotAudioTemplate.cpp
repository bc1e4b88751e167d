/*
 * Makes one shared template, on the first call, whose root gets an audio source with the tuned
 * volume and blend, silent until the borrower starts it.
 */
#include "game/content/OneShotAudioTemplate.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"

namespace Ruckmoor {

const Engine::Template& OneShotAudioTemplate() {
    static const Engine::Template oneShot("OneShotAudio", [](Engine::SceneObject& root) {
        auto& source = root.AddComponent<Engine::AudioSource>();
        source.volume = OneShotAudioTuning::volume;
        source.spatialBlend = OneShotAudioTuning::spatialBlend;
        source.playOnAwake = false;
    });
    return oneShot;
}

}  // namespace Ruckmoor
