/*
 * Hooks collectible entries into the wire reader and writer, leaving the byte layout itself to
 * Serialize and Deserialize.
 */
#pragma once
// CollectibleState travels in its 28-byte form inside the replicated list.
#include "engine/net/Wire.h"
#include "game/core/CollectibleState.h"

namespace Engine {

template <>
struct WireCodec<Ruckmoor::CollectibleState> {
    static void Write(WireWriter& w, const Ruckmoor::CollectibleState& v) {
        const auto bytes = v.Serialize();
        w.Raw(bytes.data(), bytes.size());
    }
    static bool Read(WireReader& r, Ruckmoor::CollectibleState& v) {
        std::array<uint8_t, Ruckmoor::CollectibleState::kWireSize> bytes{};
        // A failed read leaves v as it was, because only a complete record is decoded into it.
        if (!r.Raw(bytes.data(), bytes.size())) return false;
        v = Ruckmoor::CollectibleState::Deserialize(bytes);
        return true;
    }
};

}  // namespace Engine
