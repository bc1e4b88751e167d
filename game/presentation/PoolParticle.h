#pragma once
// On pooled particle-effect templates: every hand-out replays the effect's particle systems with
// fresh seeds and returns the effect to its pool after `delay` seconds.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/fx/ParticleSystem.h"

namespace Ruckmoor {

class PoolParticle : public Engine::Component {
public:
    /// [Units: s] time until the effect goes back to its pool. 0 or less: the longest duration of
    /// its particle systems, worked out at creation.
    float delay = 0;
    /// Every particle system of the object and its children, collected at creation.
    std::vector<Engine::Handle<Engine::ParticleSystem>> pSystems;

    void Awake() override;
    void OnMessage(const Engine::Message& message) override;

    static void RegisterComponent();
};

}  // namespace Ruckmoor
