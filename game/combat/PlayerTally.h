#pragma once
// What a device counts of one character for the match report. The server: the shots it accepted,
// the ones it refused, and how far the character walked as it saw it. A client, of its own
// soldier only: the shots it asked for and how far it walked.
#include <cstdint>

namespace Ruckmoor {

struct PlayerTally {
    int32_t shots = 0;
    int32_t refusedShots = 0;
    float distanceWalked = 0;  ///< [Units: world units] horizontal
};

}  // namespace Ruckmoor
