#include "engine/net/TransformState.h"

#include <cmath>

namespace Engine {

namespace {

bool Quantisable(float v) { return std::fabs(v * kTransformQuantum) <= 32767.0f; }
int16_t Quantise(float v) { return static_cast<int16_t>(std::lround(v * kTransformQuantum)); }
float Dequantise(int16_t q) { return static_cast<float>(q) / kTransformQuantum; }

/// The yaw of a rotation about +y only, or nothing when it tilts.
std::optional<float> PureYaw(Quat q) {
    if (std::fabs(q.x) > 1e-4f || std::fabs(q.z) > 1e-4f) return std::nullopt;
    float degrees = glm::degrees(2.0f * std::atan2(q.y, q.w));
    degrees = std::fmod(degrees, 360.0f);
    if (degrees < 0) degrees += 360.0f;
    return degrees;
}

}  // namespace

namespace {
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
    s.flags |= PureYaw(q) ? TransformState::Yaw : TransformState::FullRot;
}
}  // namespace

void SetTransformPose(TransformState& s, Vec3 p, bool withY, Quat q) {
    SetPosition(s, p, true, withY);
    SetRotation(s, q);
}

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
    into.flags = 0;
    SetPosition(into, p, xz, y);
    if (rotation) SetRotation(into, q);
    into.scale = sc;
    if (scale) into.flags |= TransformState::Scale;
    if (teleport) into.flags |= TransformState::Teleport;
}

void WriteTransformState(WireWriter& w, const TransformState& s) {
    const bool unitScale = s.has(TransformState::Scale) && s.scale == Vec3(1);
    WriteVarint(w, s.objectId);
    w.Le(unitScale ? static_cast<uint8_t>((s.flags & ~TransformState::Scale) | TransformState::UnitScale) : s.flags);
    if (s.has(TransformState::FullPos)) {
        WireWrite(w, s.position);
    } else {
        if (s.has(TransformState::XZ)) w.Le(Quantise(s.position.x)), w.Le(Quantise(s.position.z));
        if (s.has(TransformState::Y)) w.Le(Quantise(s.position.y));
    }
    if (s.has(TransformState::FullRot)) {
        WireWrite(w, s.rotation);
    } else if (s.has(TransformState::Yaw)) {
        const float yaw = PureYaw(s.rotation).value_or(0.0f);
        w.Le(static_cast<uint16_t>(std::lround(yaw / 360.0f * 65536.0f) & 0xFFFF));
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
        if (!WireRead(r, s.position)) return false;
        if (!std::isfinite(s.position.x) || !std::isfinite(s.position.y) || !std::isfinite(s.position.z)) return r.Fail();
    } else {
        int16_t x = 0, y = 0, z = 0;
        if (s.has(TransformState::XZ) && !(r.Le(x) && r.Le(z))) return false;
        if (s.has(TransformState::Y) && !r.Le(y)) return false;
        s.position = Vec3(Dequantise(x), Dequantise(y), Dequantise(z));
    }
    if (s.has(TransformState::FullRot)) {
        if (!WireRead(r, s.rotation)) return false;
        const float len = glm::length(glm::vec4(s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w));
        if (!std::isfinite(len) || len < 0.5f || len > 1.5f) return r.Fail();
        s.rotation = glm::normalize(s.rotation);
    } else if (s.has(TransformState::Yaw)) {
        uint16_t yaw = 0;
        if (!r.Le(yaw)) return false;
        const float half = glm::radians(static_cast<float>(yaw) * 360.0f / 65536.0f) * 0.5f;
        s.rotation = Quat(std::cos(half), 0, std::sin(half), 0);
    }
    if (s.has(TransformState::UnitScale)) {
        s.flags = static_cast<uint8_t>((s.flags & ~TransformState::UnitScale) | TransformState::Scale);
        s.scale = Vec3(1);
    } else if (s.has(TransformState::Scale)) {
        if (!WireRead(r, s.scale)) return false;
        if (!std::isfinite(s.scale.x) || !std::isfinite(s.scale.y) || !std::isfinite(s.scale.z)) return r.Fail();
    }
    return true;
}

void WriteVarint(WireWriter& w, uint64_t value) {
    do {
        uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value) byte |= 0x80;
        w.Le(byte);
    } while (value);
}

bool ReadVarint(WireReader& r, uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        uint8_t byte = 0;
        if (!r.Le(byte)) return false;
        value |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return true;
    }
    return r.Fail();
}

}  // namespace Engine
