#pragma once
// Where a carried collectible (a team flag) is: one entry of the match manager's replicated list.
//
// Wire form, 28 bytes, little-endian, no padding (the fields in Visit's order, forms in Wire.h):
//   offset 0  size 8  objId     unsigned   network object id of the collectible; 0: ignored entry
//   offset 8  size 8  targetId  unsigned   network object id of the carrier; 0: not carried
//   offset 16 size 4  pos.x     IEEE 754 single
//   offset 20 size 4  pos.y
//   offset 24 size 4  pos.z
#include <cstdint>

#include "engine/net/Wire.h"

namespace Ruckmoor {

struct CollectibleState {
    using WireRecord = void;
    static constexpr size_t kWireSize = 28;

    uint64_t objId = 0;
    uint64_t targetId = 0;
    Engine::Vec3 pos{0, 0, 0};

    template <class Io>
    void Visit(Io& io) {
        io(objId, targetId, pos);
    }

    /// Exact equality: every field, floats compared without tolerance.
    bool operator==(const CollectibleState& other) const {
        return objId == other.objId && targetId == other.targetId && pos.x == other.pos.x && pos.y == other.pos.y &&
               pos.z == other.pos.z;
    }
};

}  // namespace Ruckmoor
