#pragma once
// A sound in memory: 16-bit mono PCM at a sample rate, with a name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class AudioClip {
public:
    /// [Limit: sampleRate 8000..192000]; other rates are raised to the nearest limit.
    AudioClip(std::string name, int sampleRate, std::vector<int16_t> samples);

    const std::string& name() const { return name_; }
    int frequency() const { return sampleRate_; }
    const std::vector<int16_t>& samples() const { return samples_; }
    /// [Units: s]
    float length() const { return static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_); }

private:
    std::string name_;
    int sampleRate_;
    std::vector<int16_t> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace Engine
