#pragma once
// Tints the particle systems of an effect (team-coloured explosions). Only the colour changes:
// each system keeps the alpha of its own start colour. The burst an effect fired as it was
// handed out this frame takes the tint too.
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/fx/ParticleSystem.h"

namespace Ruckmoor {

class ParticleColor : public Engine::Component {
public:
    /// The systems to tint (set on the template).
    std::vector<Engine::Handle<Engine::ParticleSystem>> particles;

    /// The red, green and blue of `colour` become each system's start colour; its alpha is not used.
    void SetColor(glm::vec4 colour);

    static void RegisterComponent();
};

}  // namespace Ruckmoor
