#include "engine/physics/SegmentCast.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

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

/// The box grown by `r` is a rounded box. Its flat faces are the grown box's slabs; an entry
/// beyond two of the box's faces meets an edge, a capsule around it, and one beyond three a
/// corner, where three such capsules meet. The start lies outside the rounded box.
std::optional<SegmentEntry> EntersRoundedBox(Vec3 half, float r, Vec3 o, Vec3 d) {
    float enter = 0, exit = 1;  // from 0: a start inside the grown box lies in a corner region
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < kParallel) {
            if (std::fabs(o[i]) > half[i] + r) return std::nullopt;
            continue;
        }
        float near = (-half[i] - r - o[i]) / d[i], far = (half[i] + r - o[i]) / d[i];
        if (near > far) std::swap(near, far);
        if (near > enter) enter = near, axis = i;
        exit = std::min(exit, far);
        if (enter > exit) return std::nullopt;
    }
    const Vec3 p = o + d * enter;
    int above = 0, outside = 0;
    for (int i = 0; i < 3; ++i) {
        above |= (p[i] > half[i]) << i;
        outside |= (std::fabs(p[i]) > half[i]) << i;
    }
    if (axis >= 0 && (outside & (outside - 1)) == 0) {  // at most one axis beyond the box: a face
        SegmentEntry hit{enter, Vec3(0)};
        hit.normal[axis] = d[axis] > 0 ? -1.0f : 1.0f;
        return hit;
    }
    std::optional<SegmentEntry> best;
    for (int along = 0; along < 3; ++along) {
        if (outside != 7 && (outside & (1 << along))) continue;  // an edge region: its one edge
        // the edge's frame: its axis as y, the two others around its midpoint
        const int u = (along + 1) % 3, w = (along + 2) % 3;
        const float cu = (above >> u & 1) ? half[u] : -half[u], cw = (above >> w & 1) ? half[w] : -half[w];
        auto hit = EntersCapsule(r, half[along], Vec3(o[u] - cu, o[along], o[w] - cw), Vec3(d[u], d[along], d[w]));
        if (!hit || (best && best->fraction <= hit->fraction)) continue;
        Vec3 n;
        n[u] = hit->normal.x, n[along] = hit->normal.y, n[w] = hit->normal.z;
        best = SegmentEntry{hit->fraction, n};
    }
    return best;
}

/// The point of the shape's core nearest to `p` (the box itself; the centre of a sphere, the axis
/// of a capsule) and the core's own radius around it.
std::pair<Vec3, float> NearestOfCore(const ColliderShape& shape, Vec3 p) {
    switch (shape.kind) {
        case ColliderShape::Kind::Box: return {glm::clamp(p, -shape.halfExtents, shape.halfExtents), 0.0f};
        case ColliderShape::Kind::Sphere: return {Vec3(0), shape.radius};
        case ColliderShape::Kind::Capsule: {
            const float half = std::max(0.0f, shape.height * 0.5f - shape.radius);
            return {Vec3(0, std::clamp(p.y, -half, half), 0), shape.radius};
        }
    }
    return {Vec3(0), 0.0f};
}

}  // namespace

std::optional<SegmentEntry> SphereEnters(const ColliderShape& shape, float radius, Vec3 origin, Vec3 delta) {
    const auto [core, coreRadius] = NearestOfCore(shape, origin);
    const Vec3 off = origin - core;
    const float distance = glm::length(off);
    if (distance < coreRadius + radius) {
        if (distance < 1e-6f) return std::nullopt;  // the centre inside: moving out, whatever the way
        const Vec3 n = off / distance;
        return glm::dot(delta, n) < 0 ? std::optional<SegmentEntry>(SegmentEntry{0, n}) : std::nullopt;
    }
    switch (shape.kind) {
        case ColliderShape::Kind::Box: return EntersRoundedBox(shape.halfExtents, radius, origin, delta);
        case ColliderShape::Kind::Sphere: return EntersSphere(Vec3(0), shape.radius + radius, origin, delta);
        case ColliderShape::Kind::Capsule:
            return EntersCapsule(shape.radius + radius, std::max(0.0f, shape.height * 0.5f - shape.radius), origin, delta);
    }
    return std::nullopt;
}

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
