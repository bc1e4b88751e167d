#pragma once
// What one spawner has done, as this device saw it (counted from the calls every device runs,
// so a device that joined late counts from its join).
#include <cstdint>
#include <map>

namespace Ruckmoor {

struct SpawnerTally {
    uint64_t spawned = 0;   ///< collectibles placed
    uint64_t used = 0;      ///< power-ups consumed
    uint64_t pickups = 0;   ///< carried collectibles taken by a character
    uint64_t drops = 0;     ///< laid on the ground
    uint64_t returns = 0;   ///< sent home, captures included
    uint64_t captures = 0;  ///< brought home straight from a carrier (scored captures)
    std::map<int, uint64_t> capturesBy;  ///< captures by the carrier's team
};

}  // namespace Ruckmoor
