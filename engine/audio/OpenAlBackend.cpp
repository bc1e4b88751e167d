#include "engine/audio/OpenAlBackend.h"

#include <algorithm>
#include <cmath>

#include <AL/al.h>
#include <AL/alc.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace Engine {

std::unique_ptr<OpenAlBackend> OpenAlBackend::Open() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        LogWarning("Audio: no output device; sounds are silent");
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        LogWarning("Audio: cannot create an OpenAL context; sounds are silent");
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(device, context));
}

OpenAlBackend::~OpenAlBackend() {
    for (auto& [s, v] : voices_) Release(v);
    for (auto& [c, b] : buffers_) alDeleteBuffers(1, &b.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
}

void OpenAlBackend::Release(Voice& voice) {
    if (voice.source == 0) return;
    alSourceStop(voice.source);
    alSourcei(voice.source, AL_BUFFER, 0);
    alDeleteSources(1, &voice.source);
    voice.source = 0;
}

uint32_t OpenAlBackend::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    Buffer& b = buffers_[clip.get()];
    if (b.buffer != 0 && !b.clip.expired()) return b.buffer;
    if (b.buffer != 0) alDeleteBuffers(1, &b.buffer);  // an earlier clip at the same address
    alGenBuffers(1, &b.buffer);
    alBufferData(b.buffer, AL_FORMAT_MONO16, clip->samples().data(), static_cast<ALsizei>(clip->samples().size() * 2),
                 clip->frequency());
    b.clip = clip;
    return b.buffer;
}

void OpenAlBackend::Sync(const std::vector<AudioSource*>& sources, const AudioListener* listener, float volume) {
    alcMakeContextCurrent(static_cast<ALCcontext*>(context_));
    alListenerf(AL_GAIN, volume);
    if (listener) {
        const Transform& t = listener->transform();
        const Vec3 p = t.position(), f = t.forward(), u = t.up();
        alListener3f(AL_POSITION, p.x, p.y, -p.z);
        const ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
        alListenerfv(AL_ORIENTATION, orientation);
    }
    for (auto& [s, v] : voices_) v.seen = false;
    for (const AudioSource* s : sources) {
        if (!s->isPlaying() || !s->clip) continue;
        Voice& v = voices_[s];
        v.seen = true;
        if (v.source == 0 || v.playCount != s->playCount()) {
            Release(v);
            alGenSources(1, &v.source);
            alSourcei(v.source, AL_BUFFER, static_cast<ALint>(BufferFor(s->clip)));
            v.playCount = s->playCount();
            alSourcePlay(v.source);
        }
        const bool positional = s->spatialBlend >= 0.5f;
        const Vec3 p = positional ? s->transform().position() : Vec3(0);
        alSourcei(v.source, AL_SOURCE_RELATIVE, positional ? AL_FALSE : AL_TRUE);
        alSource3f(v.source, AL_POSITION, p.x, p.y, -p.z);
        alSourcef(v.source, AL_GAIN, std::isnan(s->volume) ? 0.0f : std::clamp(s->volume, 0.0f, 1.0f));
        alSourcef(v.source, AL_PITCH, AudioSource::EffectivePitch(s->pitch));  // as the playhead counts it
        alSourcei(v.source, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
    }
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        Release(it->second);
        it = voices_.erase(it);
    }
}

void OpenAlBackend::Forget(const AudioSource& source) {
    auto it = voices_.find(&source);
    if (it == voices_.end()) return;
    Release(it->second);
    voices_.erase(it);
}

}  // namespace Engine
