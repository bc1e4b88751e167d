#pragma once
// Internal to engine/physics: exact tests of a segment against the collider shapes, in the
// shape's own frame (centred at the origin, capsule along y). Line tests run these closed forms
// instead of Bullet's general convex cast, which costs thousands of instructions per candidate;
// bots run one line test per enemy per frame.
#include <optional>

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

namespace Engine {

struct SegmentEntry {
    float fraction = 0;  ///< of the segment, where it enters the shape [Limit: 0..1]
    Vec3 normal{0};      ///< outward unit normal of the surface there, in the shape's frame
};

/// Where the segment from `origin` to `origin + delta` first enters `shape`; none when it misses
/// the shape or starts inside it (a line test from inside a character skips that character).
std::optional<SegmentEntry> SegmentEnters(const ColliderShape& shape, Vec3 origin, Vec3 delta);

}  // namespace Engine
