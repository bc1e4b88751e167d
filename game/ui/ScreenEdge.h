#pragma once
// Where a marker for something out of view goes: on the screen's edge, in the direction of the
// thing, pointing at it. GUI pixels from the top-left corner.
#include <optional>

#include "engine/core/Transform.h"

namespace Ruckmoor {

struct EdgeMarker {
    Engine::Vec2 position{0};   ///< the marker's middle, `inset` inside the edge
    Engine::Vec2 direction{0};  ///< unit length, from the screen's middle towards the thing
};

/// `projected`: the thing's screen point (x, y from the top-left; z its depth, <= 0 behind the
/// camera). None when it is on the screen in front of the camera.
std::optional<EdgeMarker> EdgeMarkerFor(Engine::Vec3 projected, Engine::Vec2 screen, float inset);

}  // namespace Ruckmoor
