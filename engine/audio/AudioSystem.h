#pragma once
// The audio state of one device: enabled sources and listeners, the global volume, and the
// backend that makes them heard (none headless). The audio service steps it once a frame.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Device.h"

namespace Engine {

class AudioListener;
class AudioSource;

/// Makes the playing sources heard. The sources' own state is the truth; a backend follows it.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Brings the output in line with the sources and the listener after this frame.
    virtual void Sync(const std::vector<AudioSource*>& sources, const AudioListener* listener, float volume) = 0;
    /// A source that is going away (its voice must stop).
    virtual void Forget(const AudioSource& source) = 0;
};

struct AudioSystem {
    std::vector<AudioSource*> sources;
    std::vector<AudioListener*> listeners;
    float volume = 1;

    static AudioSystem& Of(Device& device);
    template <class T>
    static void Join(std::vector<T*>& list, T* item) {
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    }
    template <class T>
    static void Leave(std::vector<T*>& list, T* item) {
        std::erase(list, item);
    }
};

/// The frame step of audio: playheads advance, then the backend follows (render phase, after
/// the camera and the listener have moved).
class AudioService : public DeviceService {
public:
    /// `backend` null: silent (headless); the observable state is the same.
    static AudioService& Install(Device& device, std::unique_ptr<AudioBackend> backend);
    AudioService(Device& device, std::unique_ptr<AudioBackend> backend);
    ~AudioService() override;

    bool audible() const { return backend_ != nullptr; }
    void Render() override;
    void OnObjectDestroyed(SceneObject& object) override;

private:
    Device& device_;
    std::unique_ptr<AudioBackend> backend_;
};

}  // namespace Engine
