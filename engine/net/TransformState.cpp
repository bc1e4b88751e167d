/*
 * Packs poses into few bytes and checks them when unpacking. The flags name the parts present and
 * the form of each, so SetTransformPose picks them from the values and WriteTransformState follows
 * them. ReadTransformState reads the parts in the same order and refuses contradictory flags.
 * MergeTransformState folds a newer state into an older one and picks the forms anew. The
 * CompactPose codec shares the helpers but has no optional parts.
 */
#include "engine/net/TransformState.h"

#include <cmath>

namespace Engine {

namespace {

// NaN and infinity fail this comparison too and so take the full form. Quantise relies on this
// test having passed, since a larger value would not fit an int16_t.
bool Quantisable(float v) { return std::fabs(v * kTransformQuantum) <= 32767.0f; }
int16_t Quantise(float v) { return static_cast<int16_t>(std::lround(v * kTransformQuantum)); }
float Dequantise(int16_t q) { return static_cast<float>(q) / kTransformQuantum; }

/// The yaw of a rotation about +y only, or nothing when it tilts.
std::optional<float> PureYaw(Quat q) {
    // Any x or z part beyond the tolerance means a tilt, which a single angle cannot carry.
    if (std::fabs(q.x) > 1e-4f || std::fabs(q.z) > 1e-4f) return std::nullopt;
    float degrees = glm::degrees(2.0f * std::atan2(q.y, q.w));
    // Doubling the half angle can give -360 to 360; this brings it to 0 up to 360. A yaw of -90
    // becomes 270.
    degrees = std::fmod(degrees, 360.0f);
    if (degrees < 0) degrees += 360.0f;
    return degrees;
}

void WriteYaw(WireWriter& w, Quat q) {
    const float yaw = PureYaw(q).value_or(0.0f);
    // A full turn is 65536 steps, so 90 degrees is 16384. An angle just below 360 can round to
    // 65536, which the mask wraps to 0.
    w.Le(static_cast<uint16_t>(std::lround(yaw / 360.0f * 65536.0f) & 0xFFFF));
}

bool ReadYaw(WireReader& r, Quat& q) {
    uint16_t yaw = 0;
    if (!r.Le(yaw)) return false;
    // The reverse of WriteYaw: 16384 gives 90 degrees, halved to 45 because a quaternion holds
    // half angles.
    const float half = glm::radians(static_cast<float>(yaw) * 360.0f / 65536.0f) * 0.5f;
    q = Quat(std::cos(half), 0, std::sin(half), 0);
    return true;
}

bool ReadFullRotation(WireReader& r, Quat& q) {
    if (!WireRead(r, q)) return false;
    const float len = glm::length(glm::vec4(q.x, q.y, q.z, q.w));
    // The window allows for rounding but refuses non-finite values and lengths near zero, which
    // cannot be normalised.
    if (!std::isfinite(len) || len < 0.5f || len > 1.5f) return r.Fail();
    q = glm::normalize(q);
    return true;
}

bool ReadFinite(WireReader& r, Vec3& v) {
    if (!WireRead(r, v)) return false;
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? true : r.Fail();
}

}  // namespace

namespace {
// One axis out of range switches the whole position to the full form, which carries all three axes
// even if only some were asked for.
void SetPosition(TransformState& s, Vec3 p, bool withXZ, bool withY) {
    s.position = p;
    if (!withXZ && !withY) return;
    if (Quantisable(p.x) && Quantisable(p.y) && Quantisable(p.z)) {
        if (withXZ) s.flags |= TransformState::XZ;
        if (withY) s.flags |= TransformState::Y;
    } else {
        s.flags |= TransformState::FullPos;
    }
}
void SetRotation(TransformState& s, Quat q) {
    s.rotation = q;
    // Exactly one rotation flag is set; the reader refuses both together.
    s.flags |= PureYaw(q) ? TransformState::Yaw : TransformState::FullRot;
}
}  // namespace

void SetTransformPose(TransformState& s, Vec3 p, bool withY, Quat q) {
    SetPosition(s, p, true, withY);
    SetRotation(s, q);
}

// Newer parts win and missing ones survive: x, z = (1, 2) with y = 5, merged with a newer (3, 4)
// without y, gives (3, 4) and y = 5. A teleport in either state is kept, so the receiver still
// snaps.
void MergeTransformState(TransformState& into, const TransformState& newer) {
    Vec3 p = into.position;
    if (newer.hasX()) p.x = newer.position.x, p.z = newer.position.z;
    if (newer.hasY()) p.y = newer.position.y;
    const bool xz = into.hasX() || newer.hasX();
    const bool y = into.hasY() || newer.hasY();
    const bool rotation = into.hasRotation() || newer.hasRotation();
    const Quat q = newer.hasRotation() ? newer.rotation : into.rotation;
    const bool scale = into.has(TransformState::Scale) || newer.has(TransformState::Scale);
    const Vec3 sc = newer.has(TransformState::Scale) ? newer.scale : into.scale;
    const bool teleport = into.has(TransformState::Teleport) || newer.has(TransformState::Teleport);
    // The presence tests above read the old flags and must come before this reset. Starting from
    // zero also stops an older yaw flag from staying beside a newer full rotation.
    into.flags = 0;
    SetPosition(into, p, xz, y);
    if (rotation) SetRotation(into, q);
    into.scale = sc;
    if (scale) into.flags |= TransformState::Scale;
    if (teleport) into.flags |= TransformState::Teleport;
}

void WriteTransformState(WireWriter& w, const TransformState& s) {
    // A scale of exactly 1 travels as a flag alone, without its three components.
    const bool unitScale = s.has(TransformState::Scale) && s.scale == Vec3(1);
    WriteVarint(w, s.objectId);
    w.Le(unitScale ? static_cast<uint8_t>((s.flags & ~TransformState::Scale) | TransformState::UnitScale) : s.flags);
    if (s.has(TransformState::FullPos)) {
        WireWrite(w, s.position);
    } else {
        // x, then z, then y: the reader depends on this order.
        if (s.has(TransformState::XZ)) w.Le(Quantise(s.position.x)), w.Le(Quantise(s.position.z));
        if (s.has(TransformState::Y)) w.Le(Quantise(s.position.y));
    }
    if (s.has(TransformState::FullRot)) {
        WireWrite(w, s.rotation);
    } else if (s.has(TransformState::Yaw)) {
        WriteYaw(w, s.rotation);
    }
    if (s.has(TransformState::Scale) && !unitScale) WireWrite(w, s.scale);
}

bool ReadTransformState(WireReader& r, TransformState& s) {
    if (!ReadVarint(r, s.objectId) || !r.Le(s.flags)) return false;
    const bool full = s.has(TransformState::FullPos);
    if (full && (s.has(TransformState::XZ) || s.has(TransformState::Y))) return r.Fail();
    if (s.has(TransformState::Yaw) && s.has(TransformState::FullRot)) return r.Fail();
    if (s.has(TransformState::UnitScale) && s.has(TransformState::Scale)) return r.Fail();
    if (full) {
        if (!ReadFinite(r, s.position)) return false;
    } else {
        int16_t x = 0, y = 0, z = 0;
        if (s.has(TransformState::XZ) && !(r.Le(x) && r.Le(z))) return false;
        if (s.has(TransformState::Y) && !r.Le(y)) return false;
        // Absent axes come out as 0, so callers must check the flags before using a component.
        s.position = Vec3(Dequantise(x), Dequantise(y), Dequantise(z));
    }
    if (s.has(TransformState::FullRot)) {
        if (!ReadFullRotation(r, s.rotation)) return false;
    } else if (s.has(TransformState::Yaw)) {
        if (!ReadYaw(r, s.rotation)) return false;
    }
    if (s.has(TransformState::UnitScale)) {
        // UnitScale exists only on the wire; turned back into Scale here, it leaves callers a
        // single flag to test.
        s.flags = static_cast<uint8_t>((s.flags & ~TransformState::UnitScale) | TransformState::Scale);
        s.scale = Vec3(1);
    } else if (s.has(TransformState::Scale)) {
        if (!ReadFinite(r, s.scale)) return false;
    }
    return true;
}

void WireCodec<CompactPose>::Write(WireWriter& w, const CompactPose& pose) {
    const Vec3 p = pose.position;
    const bool fullPosition = !(Quantisable(p.x) && Quantisable(p.y) && Quantisable(p.z));
    const bool fullRotation = !PureYaw(pose.rotation);
    // The form byte tells the reader how long each part is; position and rotation choose their
    // form independently.
    w.Le(static_cast<uint8_t>((fullPosition ? CompactPose::FullPosition : 0) | (fullRotation ? CompactPose::FullRotation : 0)));
    if (fullPosition)
        WireWrite(w, p);
    else
        w.Le(Quantise(p.x)), w.Le(Quantise(p.y)), w.Le(Quantise(p.z));
    if (fullRotation)
        WireWrite(w, pose.rotation);
    else
        WriteYaw(w, pose.rotation);
}

bool WireCodec<CompactPose>::Read(WireReader& r, CompactPose& pose) {
    uint8_t form = 0;
    if (!r.Le(form)) return false;
    // Unknown bits are refused, as the layout behind them cannot be known.
    if (form & ~(CompactPose::FullPosition | CompactPose::FullRotation)) return r.Fail();
    if (form & CompactPose::FullPosition) {
        if (!ReadFinite(r, pose.position)) return false;
    } else {
        // The axes run x, y, z here, unlike the x, z, y of a transform state.
        int16_t x = 0, y = 0, z = 0;
        if (!(r.Le(x) && r.Le(y) && r.Le(z))) return false;
        pose.position = Vec3(Dequantise(x), Dequantise(y), Dequantise(z));
    }
    return (form & CompactPose::FullRotation) ? ReadFullRotation(r, pose.rotation) : ReadYaw(r, pose.rotation);
}

}  // namespace Engine
