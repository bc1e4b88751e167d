#pragma once
// Where the player hears from: its object's position and orientation. The global volume
// scales everything the device plays.
#include "engine/core/Component.h"

namespace Engine {

class AudioListener : public Component {
public:
    /// [Limit: 0..1] the device's global volume; values outside are clamped.
    static float volume();
    static void SetVolume(float volume);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
