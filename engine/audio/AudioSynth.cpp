#include "engine/audio/AudioSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Engine::AudioSynth {

namespace {

struct Entry {
    std::string name;
    AudioClipPtr (*make)();
    AudioClipPtr made;
};

struct ClipTable {
    std::mutex mutex;
    std::vector<Entry> entries;
};

ClipTable& Table() {
    static ClipTable table;
    return table;
}

}  // namespace

// The samples are made when the clip is first played: a headless run, which plays none, pays
// nothing for them.
AudioClipPtr Render(std::string name, float seconds, const Wave& wave) {
    const auto count = static_cast<size_t>(seconds * kSampleRate);
    return std::make_shared<const AudioClip>(std::move(name), kSampleRate, count, [count, wave] {
        std::vector<int16_t> samples(count);
        SynthNoise noise;
        for (size_t i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / kSampleRate;
            samples[i] = static_cast<int16_t>(std::clamp(wave(t, noise), -1.0f, 1.0f) * 32000.0f);
        }
        return samples;
    });
}

float Decay(float t, float rate) { return std::exp(-t * rate); }

bool Register(std::string name, AudioClipPtr (*make)()) {
    ClipTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (const Entry& e : table.entries)
        if (e.name == name) return false;
    table.entries.push_back({std::move(name), make, nullptr});
    return true;
}

AudioClipPtr Find(std::string_view name) {
    ClipTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (Entry& e : table.entries)
        if (e.name == name) {
            if (!e.made && e.make) e.made = e.make();
            return e.made;
        }
    return nullptr;
}

}  // namespace Engine::AudioSynth
