#include "engine/physics/SegmentCast.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

namespace {

constexpr float kParallel = 1e-12f;

/// Slabs: the segment is inside the box where it is inside all three pairs of faces at once.
std::optional<SegmentEntry> EntersBox(Vec3 half, Vec3 o, Vec3 d) {
    float enter = -std::numeric_limits<float>::infinity(), exit = std::numeric_limits<float>::infinity();
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < kParallel) {
            if (o[i] < -half[i] || o[i] > half[i]) return std::nullopt;
            continue;
        }
        float near = (-half[i] - o[i]) / d[i], far = (half[i] - o[i]) / d[i];
        if (near > far) std::swap(near, far);
        if (near > enter) enter = near, axis = i;
        exit = std::min(exit, far);
    }
    if (axis < 0 || enter > exit || enter < 0 || enter > 1) return std::nullopt;
    SegmentEntry hit{enter, Vec3(0)};
    hit.normal[axis] = d[axis] > 0 ? -1.0f : 1.0f;
    return hit;
}

std::optional<SegmentEntry> EntersSphere(Vec3 centre, float radius, Vec3 o, Vec3 d) {
    const Vec3 m = o - centre;
    const float a = glm::dot(d, d), b = glm::dot(m, d), c = glm::dot(m, m) - radius * radius;
    if (c < 0) return std::nullopt;  // starts inside
    const float disc = b * b - a * c;
    if (disc < 0 || !(a > 0)) return std::nullopt;
    const float t = (-b - std::sqrt(disc)) / a;
    if (t < 0 || t > 1) return std::nullopt;
    return SegmentEntry{t, glm::normalize(m + d * t)};
}

/// A capsule is a cylinder between two spheres: the first entry is the earliest of the side's
/// (where it lies between the spheres' centres) and the two spheres'.
std::optional<SegmentEntry> EntersCapsule(float radius, float halfSegment, Vec3 o, Vec3 d) {
    const float along = std::clamp(o.y, -halfSegment, halfSegment);
    const Vec3 fromAxis = o - Vec3(0, along, 0);
    if (glm::dot(fromAxis, fromAxis) < radius * radius) return std::nullopt;  // starts inside
    std::optional<SegmentEntry> best;
    const float a = d.x * d.x + d.z * d.z;
    if (a > kParallel) {
        const float b = o.x * d.x + o.z * d.z, c = o.x * o.x + o.z * o.z - radius * radius;
        const float disc = b * b - a * c;
        if (disc < 0) return std::nullopt;  // misses the infinite cylinder, so the caps too
        const float t = (-b - std::sqrt(disc)) / a;
        const float y = o.y + d.y * t;
        if (t >= 0 && t <= 1 && std::fabs(y) <= halfSegment)
            best = SegmentEntry{t, glm::normalize(Vec3(o.x + d.x * t, 0, o.z + d.z * t))};
    }
    for (const float end : {-halfSegment, halfSegment}) {
        const auto cap = EntersSphere(Vec3(0, end, 0), radius, o, d);
        if (cap && (!best || cap->fraction < best->fraction)) best = cap;
    }
    return best;
}

}  // namespace

std::optional<SegmentEntry> SegmentEnters(const ColliderShape& shape, Vec3 origin, Vec3 delta) {
    switch (shape.kind) {
        case ColliderShape::Kind::Box: return EntersBox(shape.halfExtents, origin, delta);
        case ColliderShape::Kind::Sphere: return EntersSphere(Vec3(0), shape.radius, origin, delta);
        case ColliderShape::Kind::Capsule:
            return EntersCapsule(shape.radius, std::max(0.0f, shape.height * 0.5f - shape.radius), origin, delta);
    }
    return std::nullopt;
}

}  // namespace Engine
