#pragma once
// A soldier standing in a scene as scenery: the soldier's own model and idle animation in a team
// colour, without the networked character behind it (the menu's backdrop shows these).
#include <string>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace Ruckmoor {

class SoldierFigure : public Engine::Component {
public:
    glm::vec4 teamColor{0.62f, 0.60f, 0.50f, 1};  ///< linear RGBA of the uniform, helmet and pack band
    std::string weapon;  ///< a switchable gun shown in hand as well; empty: the standard rifle only

    /// Builds the model and its animator on this object, breathing from `idlePhase` (0..1) so
    /// figures side by side do not move in step.
    void Build(float idlePhase = 0);

    /// { "type": "SoldierFigure", "color": "#C8372D", "weapon": "MachineGunAK47", "phase": 0.4 }
    static void RegisterComponent();
};

}  // namespace Ruckmoor
