#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Device.h"

namespace Engine {

float AudioListener::volume() { return AudioSystem::Of(Device::Current()).volume; }

void AudioListener::SetVolume(float v) {
    AudioSystem::Of(Device::Current()).volume = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

void AudioListener::OnEnable() { AudioSystem::Join(AudioSystem::Of(device()).listeners, this); }
void AudioListener::OnDisable() { AudioSystem::Leave(AudioSystem::Of(device()).listeners, this); }

}  // namespace Engine
