#pragma once
// A sound in memory: 16-bit mono PCM at a sample rate, with a name. A long synthesised clip can
// be made on first use instead: its length is known at once, its samples are rendered the first
// time anything asks for them (a run that never plays it never pays for it).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Engine {

class AudioClip {
public:
    using Renderer = std::function<std::vector<int16_t>()>;

    /// [Limit: sampleRate 8000..192000]; other rates are raised to the nearest limit.
    AudioClip(std::string name, int sampleRate, std::vector<int16_t> samples);
    /// A clip of `sampleCount` samples that `render` makes on first use (its result is cut or
    /// padded with silence to that count).
    AudioClip(std::string name, int sampleRate, size_t sampleCount, Renderer render);

    const std::string& name() const { return name_; }
    int frequency() const { return sampleRate_; }
    const std::vector<int16_t>& samples() const;
    size_t sampleCount() const { return sampleCount_; }
    /// [Units: s]
    float length() const { return static_cast<float>(sampleCount_) / static_cast<float>(sampleRate_); }

private:
    std::string name_;
    int sampleRate_;
    size_t sampleCount_;
    mutable Renderer render_;
    mutable std::once_flag rendered_;
    mutable std::vector<int16_t> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace Engine
