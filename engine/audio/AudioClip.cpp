#include "engine/audio/AudioClip.h"

#include <algorithm>

namespace Engine {

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<int16_t> samples)
    : name_(std::move(name)), sampleRate_(std::clamp(sampleRate, 8000, 192000)), samples_(std::move(samples)) {}

}  // namespace Engine
