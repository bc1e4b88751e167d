#pragma once
// Makes the device's sources heard through OpenAL Soft: one AL buffer per clip, one AL source per
// playing audio source, the listener at the audio listener's object. The world is left-handed
// (+z forward) and OpenAL right-handed, so z is mirrored on the way in.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/audio/AudioSystem.h"

namespace Engine {

class AudioClip;

class OpenAlBackend : public AudioBackend {
public:
    /// Null (logged) when no output device can be opened.
    static std::unique_ptr<OpenAlBackend> Open();
    ~OpenAlBackend() override;

    void Sync(const std::vector<AudioSource*>& sources, const AudioListener* listener, float volume) override;
    void Forget(const AudioSource& source) override;

private:
    OpenAlBackend(void* device, void* context) : device_(device), context_(context) {}
    struct Voice {
        uint32_t source = 0;
        uint64_t playCount = 0;
        bool seen = false;
    };
    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        uint32_t buffer = 0;
    };
    uint32_t BufferFor(const std::shared_ptr<const AudioClip>& clip);
    void Release(Voice& voice);

    void* device_;
    void* context_;
    std::unordered_map<const AudioSource*, Voice> voices_;
    std::unordered_map<const AudioClip*, Buffer> buffers_;
};

}  // namespace Engine
