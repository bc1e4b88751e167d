#include "engine/audio/AudioClip.h"

#include <algorithm>

namespace Engine {

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<int16_t> samples)
    : name_(std::move(name)), sampleRate_(std::clamp(sampleRate, 8000, 192000)), sampleCount_(samples.size()),
      samples_(std::move(samples)) {}

AudioClip::AudioClip(std::string name, int sampleRate, size_t sampleCount, Renderer render)
    : name_(std::move(name)), sampleRate_(std::clamp(sampleRate, 8000, 192000)), sampleCount_(sampleCount),
      render_(std::move(render)) {}

const std::vector<int16_t>& AudioClip::samples() const {
    std::call_once(rendered_, [this] {
        if (!render_) return;
        samples_ = render_();
        samples_.resize(sampleCount_);  // the length told before rendering stays true
        render_ = nullptr;
    });
    return samples_;
}

}  // namespace Engine
