#pragma once
// A set of the 32 physics layers, one bit per layer (bit 0 = layer 0).
#include <cstdint>

namespace Engine {

struct LayerMask {
    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(uint32_t bits) : value(bits) {}  // NOLINT: masks are written as numbers (256)

    static constexpr LayerMask All() { return LayerMask(0xffffffffu); }
    static constexpr LayerMask None() { return LayerMask(0u); }
    /// [Limit: 0..31]; other layers give the empty mask.
    static constexpr LayerMask Of(int layer) {
        return layer >= 0 && layer < 32 ? LayerMask(1u << layer) : LayerMask(0u);
    }

    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    constexpr LayerMask operator|(LayerMask o) const { return LayerMask(value | o.value); }
    constexpr LayerMask operator&(LayerMask o) const { return LayerMask(value & o.value); }
    constexpr bool operator==(const LayerMask&) const = default;
};

/// Whether a query reports trigger colliders.
enum class QueryTriggers { Collide, Ignore };

}  // namespace Engine
