#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"

namespace Engine {

namespace {
void LoadSource(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    auto& s = obj.AddComponent<AudioSource>();
    const std::string clip = ReadString(j, "clip");
    if (!clip.empty()) {
        s.clip = AudioSynth::Find(clip);
        if (!s.clip) throw SceneFileError("unknown clip \"" + clip + "\"");
    }
    s.volume = ReadFloat(j, "volume", 1);
    s.pitch = ReadFloat(j, "pitch", 1);
    s.loop = ReadBool(j, "loop", false);
    s.spatialBlend = ReadFloat(j, "spatialBlend", 0);
    s.playOnAwake = ReadBool(j, "playOnAwake", false);
}
}  // namespace

void RegisterAudioComponents() {
    ComponentFactory::Register("AudioSource", LoadSource);
    ComponentFactory::Register("AudioListener", [](SceneObject& o, const nlohmann::json&, SceneLoadContext&) {
        o.AddComponent<AudioListener>();
    });
}

}  // namespace Engine
