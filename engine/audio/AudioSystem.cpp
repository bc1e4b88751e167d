#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

namespace Engine {

AudioSystem& AudioSystem::Of(Device& device) { return device.Local<AudioSystem>(); }

AudioService& AudioService::Install(Device& device, std::unique_ptr<AudioBackend> backend) {
    return device.AddService<AudioService>(device, std::move(backend));
}

AudioService::AudioService(Device& device, std::unique_ptr<AudioBackend> backend)
    : device_(device), backend_(std::move(backend)) {}

AudioService::~AudioService() = default;

void AudioService::Render() {
    AudioSystem& audio = AudioSystem::Of(device_);
    const float dt = device_.time.unscaledDeltaTime;  // sound runs in real time, not game time
    const auto sources = audio.sources;
    for (AudioSource* s : sources) s->Advance(dt);
    if (backend_) backend_->Sync(audio.sources, audio.listeners.empty() ? nullptr : audio.listeners.front(), audio.volume);
}

void AudioService::OnObjectDestroyed(SceneObject& object) {
    if (!backend_) return;
    for (const auto& c : object.components())
        if (auto* s = dynamic_cast<AudioSource*>(c.get())) backend_->Forget(*s);
}

}  // namespace Engine
