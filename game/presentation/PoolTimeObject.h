#pragma once
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace Ruckmoor {

/// One pending timed return of a pooled instance.
struct PoolTimeObject {
    Engine::Handle<Engine::SceneObject> instance;
    float time = 0;  ///< [Units: s of game time]
};

}  // namespace Ruckmoor
