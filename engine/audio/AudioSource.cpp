#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Device.h"

namespace Engine {

void AudioSource::Awake() {
    if (playOnAwake && enabled()) Play();
}

void AudioSource::OnEnable() { AudioSystem::Join(AudioSystem::Of(device()).sources, this); }

void AudioSource::OnDisable() {
    Stop();
    AudioSystem::Leave(AudioSystem::Of(device()).sources, this);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        device().log.Warning("Audio: cannot play a disabled audio source", gameObject().name());
        return;
    }
    if (!clip) return;
    playing_ = true;
    time_ = 0;
    ++playCount_;
}

void AudioSource::Stop() {
    playing_ = false;
    time_ = 0;
}

void AudioSource::Advance(float dt) {
    if (!playing_ || !clip) return;
    const float length = clip->length();
    time_ += dt * EffectivePitch(pitch);
    if (time_ < length) return;
    if (loop && length > 0) time_ = std::fmod(time_, length);
    else Stop();
}

}  // namespace Engine
