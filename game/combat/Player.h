#pragma once
// The networked component of a soldier: its replicated state, written only by the server.
#include <cstdint>

#include "engine/net/FixedText32.h"
#include "engine/net/NetComponent.h"
#include "engine/net/Replicated.h"

namespace Ruckmoor {

class Player : public Engine::NetComponent {
public:
    Engine::Replicated<Engine::FixedText32> myName{this};
    Engine::Replicated<int32_t> teamIndex{this, 0};
    Engine::Replicated<int32_t> health{this, 10};
    int32_t maxHealth = 10;  ///< the initial health, copied at creation
    Engine::Replicated<int32_t> shield{this, 0};
    /// Yaw of the turret in whole degrees, world space; not normalised (0 to about 720).
    Engine::Replicated<int32_t> turretRotation{this, 0};
    Engine::Replicated<int32_t> ammo{this, 0};
    Engine::Replicated<int32_t> currentBullet{this, 0};

    float moveSpeed = 8;  ///< [Units: world units per second]

    void Awake() override;
};

}  // namespace Ruckmoor
