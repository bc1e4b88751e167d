#pragma once
// Plays a clip flat (2D) or at its object's position (3D). The source keeps its own playhead,
// advanced by the frame time times the pitch, so whether it plays is the same with a sound card
// and without one: a clip "plays" for its length divided by the pitch, or forever when looping.
// A disabled source does not play (Play is refused and logged) and disabling stops it.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace Engine {

class AudioSource : public Component {
public:
    /// The playback speeds a source counts with; pitches outside (or NaN) are held at these ends.
    static constexpr float kMinPitch = 0.01f, kMaxPitch = 4.0f;
    static float EffectivePitch(float pitch) {
        return !(pitch >= kMinPitch) ? kMinPitch : pitch > kMaxPitch ? kMaxPitch : pitch;
    }

    AudioClipPtr clip;
    float pitch = 1;        ///< [Limit: kMinPitch..kMaxPitch] playback speed
    float volume = 1;       ///< [Limit: 0..1]
    bool loop = false;
    float spatialBlend = 0;  ///< 0: flat; 1: positional at the object
    bool playOnAwake = false;

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    /// [Units: s] position in the clip.
    float time() const { return time_; }
    /// Rises with every Play, so a backend restarts a voice that was played again.
    uint64_t playCount() const { return playCount_; }

    /// Moves the playhead by `dt` seconds of real time (the audio service, once a frame).
    void Advance(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool playing_ = false;
    float time_ = 0;
    uint64_t playCount_ = 0;
};

}  // namespace Engine
