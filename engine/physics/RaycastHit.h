#pragma once
// The first surface a ray, line or swept sphere meets.
#include "engine/core/Transform.h"

namespace Engine {

class Collider;

struct RaycastHit {
    Vec3 point{0};        ///< where the surface was touched, in world space
    Vec3 normal{0, 1, 0}; ///< unit surface normal at `point`, facing back towards the query's origin
    float distance = 0;   ///< [Units: world units] how far the ray or sphere travelled to the hit
    Collider* collider = nullptr;  ///< valid until the end of the frame (destruction is deferred)
};

}  // namespace Engine
