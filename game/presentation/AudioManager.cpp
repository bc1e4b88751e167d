/*
 * Routes static sound calls to the one manager registered on the current device. A per-device
 * AudioState holds that manager, the last music index and the one-shot count; Awake fills in the
 * manager, so calls made earlier find none and do nothing. Music and flat sounds each swap the
 * clip on a fixed source, while Play3D borrows an object from PoolManager and schedules its
 * return. Loading checks clip and template names at once but looks up the two sources later, when
 * their objects exist.
 */
#include "game/presentation/AudioManager.h"

#include <cmath>

#include "engine/audio/AudioSynth.h"
#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "game/presentation/Pool.h"
#include "game/presentation/PoolManager.h"

namespace Ruckmoor {

namespace {
struct AudioState {
    Engine::Handle<AudioManager> instance;
    int track = -1;  ///< the index PlayMusic last gave the music source
    uint64_t oneShotsPlayed = 0;
};

AudioState& State(Engine::Device& device = Engine::Device::Current()) { return device.Local<AudioState>(); }
}  // namespace

AudioManager* AudioManager::GetInstance() { return State().instance.Get(); }

void AudioManager::Awake() {
    AudioState& state = State(device());
    // The handle tests false again once its manager is destroyed, so a manager that awakes after
    // that can register.
    if (state.instance) return;  // a later manager stays inert
    state.instance = this;
    sceneLoaded_ = device().scenes.sceneLoaded.Subscribe([this](Engine::Scene&) { OnSceneLoaded(); });
}

void AudioManager::OnDestroy() {
    // Zero means Awake returned early and never subscribed, so an inert manager has nothing to
    // undo.
    if (sceneLoaded_ != 0) device().scenes.sceneLoaded.Unsubscribe(sceneLoaded_);
}

void AudioManager::OnSceneLoaded() {
    if (Engine::AudioSource* music = musicSource.Get()) music->Stop();
}

void AudioManager::PlayMusic(int index) {
    AudioManager* self = GetInstance();
    if (!self || index < 0 || index >= static_cast<int>(self->musicClips.size())) return;
    Engine::AudioSource* music = self->musicSource.Get();
    if (!music) return;
    music->clip = self->musicClips[static_cast<size_t>(index)];
    // Recorded even when the source is disabled and nothing starts; MusicTrack therefore also asks
    // whether the source is playing before it reports this index.
    State().track = index;
    if (music->isActiveAndEnabled()) music->Play();  // the music switch: a disabled source stays silent
}

void AudioManager::Play2D(const Engine::AudioClipPtr& clip) {
    AudioManager* self = GetInstance();
    Engine::AudioSource* flat = self ? self->audioSource.Get() : nullptr;
    if (!clip || !flat || !flat->isActiveAndEnabled()) return;
    // The source holds one clip at a time, so a new flat sound takes the place of the one before
    // it.
    flat->clip = clip;
    flat->Play();
}

void AudioManager::Play3D(const Engine::AudioClipPtr& clip, Engine::Vec3 position, float pitch) {
    AudioManager* self = GetInstance();
    if (!clip || !self || !self->oneShotTemplate) return;
    // A pitch of 0.2 or -0.2 draws from 0.8 to 1.2; the absolute value keeps the lower bound below
    // the upper one. NaN or infinity counts as no spread, which makes the draw exactly 1.
    const float spread = std::isfinite(pitch) ? std::abs(pitch) : 0;
    const float playback =
        Engine::AudioSource::EffectivePitch(Engine::Random::Current().Range(1 - spread, 1 + spread));
    Engine::SceneObject* player = PoolManager::Spawn(*self->oneShotTemplate, position, Engine::QuatIdentity());
    if (!player) return;  // a limited pool with every object in use
    auto* source = player->GetComponent<Engine::AudioSource>();
    if (!source) {
        Engine::LogError("AudioManager: the one-shot template " + self->oneShotTemplate->name() + " has no audio source");
        // The object is already marked as in use, so it has to go back here; otherwise each failed
        // call would take one more out of the pool.
        PoolManager::Despawn(*player);
        return;
    }
    // Clip and pitch are set on every use because a pooled object still carries those of its
    // previous sound. With a playback of 0.8, a 2 s clip holds the object for 2.5 s.
    source->clip = clip;
    source->pitch = playback;
    source->Play();
    ++State().oneShotsPlayed;
    // the sound lasts its length at this playback speed: a lower pitch plays longer
    PoolManager::Despawn(*player, clip->length() / playback);
}

int AudioManager::MusicTrack() {
    AudioManager* self = GetInstance();
    const Engine::AudioSource* music = self ? self->musicSource.Get() : nullptr;
    return music && music->isPlaying() ? State().track : -1;
}

uint64_t AudioManager::OneShotsPlayed() { return State().oneShotsPlayed; }

int AudioManager::OneShotInstances() {
    AudioManager* self = GetInstance();
    if (!self || !self->oneShotTemplate) return 0;
    // Pools are matched by template id. Until a pool for the one-shot template is listed, the
    // search falls through to 0.
    for (const auto& [prefab, pool] : PoolManager::Pools())
        if (prefab->id() == self->oneShotTemplate->id() && pool) return pool->totalCount();
    return 0;
}

namespace {
/// The audio source on the object at `path` in the scene being loaded (once every object exists).
void ResolveSource(Engine::SceneLoadContext& ctx, const std::string& path, Engine::Handle<Engine::AudioSource>& out) {
    if (path.empty()) return;
    // The lambda runs after this function has returned, so it copies `path`. It keeps references
    // to `ctx` and `out`, which must both still be in place then; `out` is a field of the manager
    // just added.
    ctx.Defer([&ctx, path, &out] {
        Engine::SceneObject* obj = ctx.Find(path);
        auto* source = obj ? obj->GetComponent<Engine::AudioSource>() : nullptr;
        if (!source) throw Engine::SceneFileError("AudioManager: no audio source at \"" + path + "\"");
        out = source;
    });
}
}  // namespace

void AudioManager::RegisterComponent() {
    // { "type": "AudioManager", "musicSource": "path/to/object", "audioSource": "path/to/object",
    //   "oneShotTemplate": "OneShotAudio", "musicClips": ["MenuMusic", "MatchMusic"] }
    Engine::ComponentFactory::Register("AudioManager", [](Engine::SceneObject& obj, const nlohmann::json& j,
                                                          Engine::SceneLoadContext& ctx) {
        // Clips and template are checked before AddComponent, so a bad name throws without leaving
        // a half-filled manager on the object.
        std::vector<Engine::AudioClipPtr> clips;
        if (auto it = j.find("musicClips"); it != j.end()) {
            if (!it->is_array()) throw Engine::SceneFileError("field \"musicClips\" must be an array of clip names");
            for (const auto& name : *it) {
                Engine::AudioClipPtr clip = name.is_string() ? Engine::AudioSynth::Find(name.get<std::string>()) : nullptr;
                if (!clip) throw Engine::SceneFileError("field \"musicClips\" names an unknown clip: " + name.dump());
                clips.push_back(std::move(clip));
            }
        }
        const std::string templateName = Engine::ReadString(j, "oneShotTemplate");
        // Leaving the name out is allowed: the template stays null and Play3D does nothing. A name
        // that is given must exist.
        const Engine::Template* oneShot = templateName.empty() ? nullptr : Engine::TemplateRegistry::Find(templateName);
        if (!templateName.empty() && !oneShot)
            throw Engine::SceneFileError("unknown one-shot template \"" + templateName + "\"");
        auto& manager = obj.AddComponent<AudioManager>();
        manager.musicClips = std::move(clips);
        manager.oneShotTemplate = oneShot;
        ResolveSource(ctx, Engine::ReadString(j, "musicSource"), manager.musicSource);
        ResolveSource(ctx, Engine::ReadString(j, "audioSource"), manager.audioSource);
    });
}

}  // namespace Ruckmoor
