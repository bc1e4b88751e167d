#pragma once
// What the server counts of one character for the match report: the shots it accepted, the
// ones it refused, and how far the character walked as the server saw it.
#include <cstdint>

namespace Ruckmoor {

struct PlayerTally {
    int32_t shots = 0;
    int32_t refusedShots = 0;
    float distanceWalked = 0;  ///< [Units: world units] horizontal
};

}  // namespace Ruckmoor
