#pragma once
// Where a carried collectible (a team flag) is: one entry of the match manager's replicated list.
//
// Wire form, 28 bytes, little-endian, no padding:
//   offset 0  size 8  objId     unsigned   network object id of the collectible; 0: ignored entry
//   offset 8  size 8  targetId  unsigned   network object id of the carrier; 0: not carried
//   offset 16 size 4  pos.x     IEEE 754 single
//   offset 20 size 4  pos.y
//   offset 24 size 4  pos.z
#include <array>
#include <cstdint>
#include <span>

#include <glm/vec3.hpp>

namespace Ruckmoor {

struct CollectibleState {
    static constexpr size_t kWireSize = 28;

    uint64_t objId = 0;
    uint64_t targetId = 0;
    glm::vec3 pos{0, 0, 0};

    /// Exact equality: every field, floats compared without tolerance.
    bool operator==(const CollectibleState& other) const {
        return objId == other.objId && targetId == other.targetId && pos.x == other.pos.x && pos.y == other.pos.y &&
               pos.z == other.pos.z;
    }

    std::array<uint8_t, kWireSize> Serialize() const;
    /// @param bytes  exactly kWireSize bytes
    static CollectibleState Deserialize(std::span<const uint8_t, kWireSize> bytes);
};

}  // namespace Ruckmoor
