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

/// Where a sphere of `radius` [Limit: > 0] moving with its centre along the segment first touches
/// `shape`: the segment against the shape grown by the radius (a box grows round edges and
/// corners). A sphere that touches the shape at the start enters at once when it moves further
/// in, and not at all when it moves out or its centre is inside.
std::optional<SegmentEntry> SphereEnters(const ColliderShape& shape, float radius, Vec3 origin, Vec3 delta);

}  // namespace Engine
