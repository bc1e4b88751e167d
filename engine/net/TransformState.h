#pragma once
// Transform states on the unreliable channel. A packet is
//   uint8 kind (MessageKind::TransformStates), then entries until the end:
//   varint  object id (LEB128, at most 10 bytes)
//   uint8   flags (TransformState::Flag)
//   XZ:     int16 x, int16 z      [Units: 1/100 world unit]  (±327.67)
//   Y:      int16 y               [Units: 1/100 world unit]
//   FullPos: float x, y, z        (instead of XZ/Y when out of the quantised range)
//   Yaw:    uint16 yaw            [Units: 360/65536 degrees] for rotations about +y only
//   FullRot: float x, y, z, w
//   Scale:  float x, y, z
//   UnitScale: nothing (a scale of exactly 1, 1, 1: the common case, repeated in every keyframe)
// Parts that are absent keep the receiver's last value, so a state carries only what moved.
#include <cstdint>
#include <optional>
#include <span>

#include "engine/net/Wire.h"

namespace Engine {

struct TransformState {
    enum Flag : uint8_t {
        XZ = 1 << 0,
        Y = 1 << 1,
        FullPos = 1 << 2,
        Yaw = 1 << 3,
        FullRot = 1 << 4,
        Scale = 1 << 5,
        Teleport = 1 << 6,
        UnitScale = 1 << 7,  ///< on the wire only: readers see Scale with a scale of one
    };
    uint64_t objectId = 0;
    uint8_t flags = 0;
    Vec3 position{};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};

    bool has(Flag f) const { return (flags & f) != 0; }
    bool hasX() const { return has(XZ) || has(FullPos); }
    bool hasY() const { return has(Y) || has(FullPos); }
    bool hasRotation() const { return has(Yaw) || has(FullRot); }
};

inline constexpr float kTransformQuantum = 100.0f;

/// Fills the position and rotation flags and values from a pose, choosing the compact forms
/// where they hold the pose to within their resolution.
void SetTransformPose(TransformState& state, Vec3 position, bool withY, Quat rotation);
/// Folds a newer state of the same object into `into`: newer parts win, parts only the older
/// one carried are kept (the server sends one state per object and tick).
void MergeTransformState(TransformState& into, const TransformState& newer);
void WriteTransformState(WireWriter& w, const TransformState& s);
bool ReadTransformState(WireReader& r, TransformState& s);

/// A pose in the same forms, for a spawn:
///   uint8 form (FullPosition | FullRotation; other bits are malformed), then
///   position: int16 x, y, z [Units: 1/100 world unit], or float x, y, z with FullPosition
///   rotation: uint16 yaw [Units: 360/65536 degrees], or float x, y, z, w with FullRotation
/// Full forms are chosen where the compact ones cannot hold the pose (out of range, tilted).
struct CompactPose {
    enum Form : uint8_t { FullPosition = 1 << 0, FullRotation = 1 << 1 };
    Vec3 position{};
    Quat rotation{1, 0, 0, 0};
};
template <>
struct WireCodec<CompactPose> {
    static void Write(WireWriter& w, const CompactPose& pose);
    static bool Read(WireReader& r, CompactPose& pose);
};

}  // namespace Engine
