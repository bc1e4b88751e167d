#pragma once
// The moments of combat the HUD gives the player a cue for, raised on every device as it sees
// them: a bullet that hits a character directly (the shooter's hit marker, the victim's flash of
// where the shot came from).
#include "engine/core/Device.h"
#include "engine/core/Event.h"
#include "engine/core/Transform.h"

namespace Ruckmoor {

class Player;

struct HitCues {
    /// shooter, the character hit, where, and the bullet's direction of travel (unit length)
    Engine::Event<const Player&, const Player&, Engine::Vec3, Engine::Vec3> directHit;

    static HitCues& Of(Engine::Device& device) { return device.Local<HitCues>(); }
};

}  // namespace Ruckmoor
