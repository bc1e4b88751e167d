#pragma once
// One team of the match scene. Its place in the match manager's `teams` is the team index used
// everywhere (players, scores, sizes, flags).
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace Engine {
class Material;
}

namespace Ruckmoor {

struct Team {
    std::string name;                          ///< shown in the game-over text
    std::shared_ptr<Engine::Material> material;  ///< its colour is the team colour
    /// The spawn point; a box collider on it makes its bounds the team's spawn area.
    Engine::Handle<Engine::SceneObject> spawn;
};

}  // namespace Ruckmoor
