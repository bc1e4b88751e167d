#pragma once
// The device's music player and its way to play a sound once: flat on its own source, or at a
// place in the world through a pooled one-shot object. The first AudioManager created on a
// device is its instance; later ones stay inert. The music stops at every scene load; the menu
// and the HUD start their tracks again.
#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"

namespace Ruckmoor {

class AudioManager : public Engine::Component {
public:
    /// Its enabled state is the music on/off switch.
    Engine::Handle<Engine::AudioSource> musicSource;
    /// Plays the flat one-shot sounds.
    Engine::Handle<Engine::AudioSource> audioSource;
    /// Pooled object with an audio source, for positional one-shot sounds.
    const Engine::Template* oneShotTemplate = nullptr;
    /// Music tracks by index: 0 in the main menu, 1 in the match.
    std::vector<Engine::AudioClipPtr> musicClips;

    /// The device's registered instance, or null.
    static AudioManager* GetInstance();
    /// Starts track `index` on an enabled music source; never fails (a missing instance or an
    /// index out of range changes nothing).
    static void PlayMusic(int index);
    /// Plays `clip` once, flat. A null clip does nothing.
    static void Play2D(const Engine::AudioClipPtr& clip);
    /// Plays `clip` once at `position`, at a pitch drawn from 1 ± `pitch`, on an object borrowed
    /// from the one-shot pool until the sound has played. A null clip does nothing.
    static void Play3D(const Engine::AudioClipPtr& clip, Engine::Vec3 position, float pitch);

    /// For reports: the track playing now (-1: none), positional sounds started on this
    /// device, and the objects the one-shot pool holds.
    static int MusicTrack();
    static uint64_t OneShotsPlayed();
    static int OneShotInstances();

    void Awake() override;
    void OnDestroy() override;

    static void RegisterComponent();

private:
    void OnSceneLoaded();

    Engine::SubscriptionId sceneLoaded_ = 0;
};

}  // namespace Ruckmoor
