#pragma once
// What the match manager asks of a collectible whose carried state changed (a team flag taken,
// dropped or returned). The collectible component implements it and passes each call on to the
// spawner it came from; the match manager finds it among an object's components, and among a
// character's descendants when the character dies or leaves with it.
#include <cstdint>

#include "engine/core/Transform.h"

namespace Ruckmoor {

class CarriedCollectible {
public:
    virtual ~CarriedCollectible() = default;

    /// Network object id of the collectible (the key of its entry in the carried list).
    virtual uint64_t CollectibleId() const = 0;
    /// Where the collectible's spawner stands: a drop exactly there is a return home.
    virtual Engine::Vec3 HomePosition() const = 0;
    /// The character with network object id `carrierId` carries it now.
    virtual void Pickup(uint64_t carrierId) = 0;
    /// Back at its spawner.
    virtual void Return() = 0;
    /// Lying on the ground at `position`.
    virtual void Drop(Engine::Vec3 position) = 0;
};

}  // namespace Ruckmoor
