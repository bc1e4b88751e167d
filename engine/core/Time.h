#pragma once
// The clock of one device. Game time is scaled; real time is not.
#include <cstdint>

namespace Engine {

struct Time {
    float time = 0;                  ///< [Units: s] scaled game time since the device started
    float deltaTime = 0;             ///< [Units: s] scaled duration of the current frame
    float unscaledDeltaTime = 0;     ///< [Units: s] unscaled duration of the current frame
    float realtimeSinceStartup = 0;  ///< [Units: s] real time since the device started
    uint64_t frameCount = 0;         ///< frames started so far, the current one included
    float timeScale = 1;             ///< [Limit: >= 0] multiplies frame time into game time

    /// The clock of the current device.
    static const Time& Current();
};

}  // namespace Engine
