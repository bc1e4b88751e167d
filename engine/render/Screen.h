#pragma once
// The size of the drawing surface of one device: the window's drawable size, or the configured
// size of a headless run. Screen positions are in pixels from the bottom-left corner, y up.
#include "engine/core/Transform.h"

namespace Engine {

class Device;

struct Screen {
    int width = 1280;   ///< [Units: px]
    int height = 720;   ///< [Units: px]

    Vec2 size() const { return Vec2(static_cast<float>(width), static_cast<float>(height)); }
    /// The screen of `device` (of the current device when called without one).
    static Screen& Of(Device& device);
    static Screen& Current();
};

}  // namespace Engine
