// Queries of PhysicsWorld: sphere overlap, sphere sweep, line and ray tests.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/SegmentCast.h"

namespace Engine {

namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

const ColliderEntry* FromProxy(const btBroadphaseProxy* proxy) {
    return EntryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

/// A Bullet result callback that only looks at colliders the query accepts (layers, triggers).
template <class Callback>
class Filtered : public Callback {
public:
    template <class... Args>
    Filtered(const PhysicsWorld::Impl& impl, LayerMask mask, QueryTriggers triggers, Args&&... args)
        : Callback(std::forward<Args>(args)...), impl_(impl), mask_(mask), triggers_(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* e = FromProxy(proxy);
        return e && impl_.Accepts(*e, mask_, triggers_);
    }

protected:
    const PhysicsWorld::Impl& impl_;

private:
    LayerMask mask_;
    QueryTriggers triggers_;
};

class OverlapCollector : public Filtered<btCollisionWorld::ContactResultCallback> {
public:
    using Filtered::Filtered;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        if (cp.getDistance() > 0) return 0;
        const btCollisionObject* other = a->getCollisionObject() == &impl_.queryObject ? b->getCollisionObject()
                                                                                        : a->getCollisionObject();
        if (auto* e = EntryOf(other)) found.push_back(e);
        return 0;
    }
    std::vector<const ColliderEntry*> found;
};

/// The broadphase walks the colliders whose boxes the segment crosses; each is tested exactly in
/// its own frame, and the earliest entry wins (equal ones: the collider made first).
class ClosestSegmentEntry : public btBroadphaseRayCallback {
public:
    ClosestSegmentEntry(const PhysicsWorld::Impl& impl, LayerMask mask, QueryTriggers triggers, Vec3 from, Vec3 delta)
        : impl_(impl), mask_(mask), triggers_(triggers), from_(ToBt(from)), delta_(ToBt(delta)) {
        const btVector3 dir = delta_.normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(delta_);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        const ColliderEntry* e = FromProxy(proxy);
        if (!e || !impl_.Accepts(*e, mask_, triggers_)) return true;
        const btTransform& pose = e->object.getWorldTransform();
        const btMatrix3x3 toLocal = pose.getBasis().transpose();
        const auto entry = SegmentEnters(SolidShape(e->dims), FromBt(toLocal * (from_ - pose.getOrigin())),
                                         FromBt(toLocal * delta_));
        if (!entry) return true;
        if (best && (entry->fraction > best->fraction || (entry->fraction == best->fraction && e->id > hit->id)))
            return true;
        best = entry;
        best->normal = FromBt(pose.getBasis() * ToBt(entry->normal));
        hit = e;
        return true;
    }

    std::optional<SegmentEntry> best;  ///< normal in world space
    const ColliderEntry* hit = nullptr;

private:
    const PhysicsWorld::Impl& impl_;
    LayerMask mask_;
    QueryTriggers triggers_;
    btVector3 from_, delta_;
};

/// Bullet's normals face the query already; a degenerate one is turned back against the motion.
Vec3 FacingNormal(const btVector3& n, Vec3 direction) {
    Vec3 v = FromBt(n);
    const float len = glm::length(v);
    if (!(len > 1e-6f)) return -direction;
    v /= len;
    return glm::dot(v, direction) > 0 ? -v : v;
}

/// The first t in [0, maxT] at which a point moving from `o` along unit `d` comes within `r` of
/// `c`; a point that starts within gives 0.
std::optional<float> RaySphere(Vec3 o, Vec3 d, Vec3 c, float r, float maxT) {
    const Vec3 m = o - c;
    const float b = glm::dot(m, d), k = glm::dot(m, m) - r * r;
    if (k > 0 && b > 0) return std::nullopt;
    const float disc = b * b - k;
    if (disc < 0) return std::nullopt;
    const float t = std::max(0.0f, -b - std::sqrt(disc));
    return t <= maxT ? std::optional<float>(t) : std::nullopt;
}

/// As RaySphere, for the capsule of radius `r` around the segment from `a` to `b`.
std::optional<float> RayCapsule(Vec3 o, Vec3 d, Vec3 a, Vec3 b, float r, float maxT) {
    const Vec3 ab = b - a, ao = o - a;
    const float abab = glm::dot(ab, ab), abd = glm::dot(ab, d), abao = glm::dot(ab, ao);
    std::optional<float> best;
    const float qa = abab - abd * abd;
    if (qa > 1e-9f) {  // the side of the cylinder
        const float qb = abab * glm::dot(ao, d) - abao * abd;
        const float qc = abab * glm::dot(ao, ao) - abao * abao - r * r * abab;
        const float disc = qb * qb - qa * qc;
        if (disc >= 0) {
            const float t = (-qb - std::sqrt(disc)) / qa;
            const float along = abao + t * abd;
            if (t >= 0 && t <= maxT && along >= 0 && along <= abab) best = t;
        }
    }
    for (const Vec3 end : {a, b})
        if (const auto t = RaySphere(o, d, end, r, maxT); t && (!best || *t < *best)) best = t;
    return best;
}

/// Sweeps a sphere of radius `r` from `o` along unit `d` against the box of half extents `h`
/// around the origin (all in the box's frame): the distance at first touch and the outward
/// normal there. Bullet's convex sweep loses precision against long boxes (the normal off by
/// tens of degrees, or no hit at all), so walls are swept exactly: the box grown by the radius
/// is a rounded box, whose faces, edges (capsules) and corners (spheres) are tested in turn.
std::optional<std::pair<float, Vec3>> SweepSphereBox(Vec3 o, Vec3 d, float maxT, float r, Vec3 h) {
    const auto outward = [&](float t) {
        const Vec3 p = o + d * t;
        const Vec3 off = p - glm::clamp(p, -h, h);
        const float len = glm::length(off);
        return len > 1e-6f ? off / len : -d;
    };
    // starting in touch: a hit at once when moving further in, none when moving out
    const Vec3 off = o - glm::clamp(o, -h, h);
    if (glm::dot(off, off) < r * r) {
        if (glm::dot(off, off) < 1e-12f) return std::nullopt;
        const Vec3 n = glm::normalize(off);
        return glm::dot(d, n) < 0 ? std::optional<std::pair<float, Vec3>>({0.0f, n}) : std::nullopt;
    }
    float enter = 0, leave = maxT;
    for (int i = 0; i < 3; ++i) {
        const float lo = -h[i] - r, hi = h[i] + r;
        if (std::fabs(d[i]) < 1e-9f) {
            if (o[i] < lo || o[i] > hi) return std::nullopt;
            continue;
        }
        float t1 = (lo - o[i]) / d[i], t2 = (hi - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
        if (enter > leave) return std::nullopt;
    }
    const Vec3 p = o + d * enter;
    int below = 0, above = 0;
    for (int i = 0; i < 3; ++i) {
        if (p[i] < -h[i]) below |= 1 << i;
        if (p[i] > h[i]) above |= 1 << i;
    }
    const int outside = below | above;
    if (outside == 0 || (outside & (outside - 1)) == 0) return std::pair{enter, outward(enter)};  // a face
    // an edge region: the capsule around that edge decides; a corner region: the three edges
    // that meet there
    std::optional<float> best;
    for (int axis = 0; axis < 3; ++axis) {
        if (outside != 7 && (outside & (1 << axis))) continue;
        Vec3 a;
        for (int i = 0; i < 3; ++i) a[i] = (above >> i & 1) ? h[i] : -h[i];
        Vec3 b = a;
        a[axis] = -h[axis];
        b[axis] = h[axis];
        if (const auto t = RayCapsule(o, d, a, b, r, maxT); t && (!best || *t < *best)) best = t;
    }
    if (!best) return std::nullopt;
    return std::pair{*best, outward(*best)};
}

/// Bullet's convex sweep for the other shapes, with every box the sweep's bounds reach swept
/// exactly on the side.
class SphereSweep : public Filtered<btCollisionWorld::ClosestConvexResultCallback> {
public:
    SphereSweep(const PhysicsWorld::Impl& impl, LayerMask mask, QueryTriggers triggers, Vec3 origin, Vec3 dir,
                float radius, float maxDistance)
        : Filtered(impl, mask, triggers, ToBt(origin), ToBt(origin + dir * maxDistance)),
          origin_(origin), dir_(dir), radius_(radius), maxDistance_(maxDistance) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!Filtered::needsCollision(proxy)) return false;
        const ColliderEntry* e = FromProxy(proxy);
        if (e->dims.kind != ColliderShape::Kind::Box) return true;
        const btTransform& t = e->object.getWorldTransform();
        const Vec3 o = FromBt(t.invXform(ToBt(origin_)));
        const Vec3 d = FromBt(t.getBasis().transpose() * ToBt(dir_));
        if (const auto hit = SweepSphereBox(o, d, maxDistance_, radius_, e->dims.halfExtents))
            if (!box || hit->first < box->distance || (hit->first == box->distance && e->id < boxId)) {
                const Vec3 n = FromBt(t.getBasis() * ToBt(hit->second));
                box = RaycastHit{origin_ + dir_ * hit->first - n * radius_, n, hit->first, e->collider};
                boxId = e->id;
            }
        return false;
    }

    mutable std::optional<RaycastHit> box;
    mutable InstanceId boxId = 0;

private:
    Vec3 origin_, dir_;
    float radius_, maxDistance_;
};

}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, LayerMask mask,
                                                   QueryTriggers triggers) const {
    if (!Finite(center) || !std::isfinite(radius) || radius < 0) {
        Log::Current().Error("OverlapSphere: the centre must be finite and the radius >= 0");
        return {};
    }
    Impl& impl = *impl_;
    impl.SyncForQuery();
    impl.querySphere.setUnscaledRadius(std::max(radius, 1e-6f));
    impl.queryObject.setWorldTransform(ToBt(center, QuatIdentity()));
    OverlapCollector collect(impl, mask, triggers);
    impl.world.contactTest(&impl.queryObject, collect);

    std::vector<std::pair<float, const ColliderEntry*>> order;
    for (const ColliderEntry* e : collect.found) {
        if (std::any_of(order.begin(), order.end(), [e](const auto& o) { return o.second == e; })) continue;
        order.emplace_back(glm::length(FromBt(e->object.getWorldTransform().getOrigin()) - center), e);
    }
    std::sort(order.begin(), order.end(), [](const auto& x, const auto& y) {
        return x.first != y.first ? x.first < y.first : x.second->id < y.second->id;
    });
    std::vector<Collider*> out;
    out.reserve(order.size());
    for (const auto& o : order) out.push_back(o.second->collider);
    return out;
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                   LayerMask mask, QueryTriggers triggers) const {
    const float len = glm::length(direction);
    if (!Finite(origin) || !Finite(direction) || !(len > 1e-6f) || !(radius > 0) || !std::isfinite(radius) ||
        !(maxDistance > 0) || !std::isfinite(maxDistance)) {
        Log::Current().Error("SphereCast: needs a finite origin, a non-zero direction, radius > 0 and distance > 0");
        return std::nullopt;
    }
    Impl& impl = *impl_;
    impl.SyncForQuery();
    const Vec3 dir = direction / len;
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    impl.querySphere.setUnscaledRadius(radius);
    SphereSweep cb(impl, mask, triggers, origin, dir, radius, maxDistance);
    const btQuaternion q = btQuaternion::getIdentity();
    impl.world.convexSweepTest(&impl.querySphere, btTransform(q, from), btTransform(q, to), cb);
    std::optional<RaycastHit> best = cb.box;
    if (cb.hasHit())
        if (const auto* e = EntryOf(cb.m_hitCollisionObject)) {
            const float distance = cb.m_closestHitFraction * maxDistance;
            if (!best || distance < best->distance)
                best = RaycastHit{FromBt(cb.m_hitPointWorld), FacingNormal(cb.m_hitNormalWorld, dir), distance, e->collider};
        }
    return best;
}

std::optional<RaycastHit> PhysicsWorld::Linecast(Vec3 from, Vec3 to, LayerMask mask, QueryTriggers triggers) const {
    if (!Finite(from) || !Finite(to)) {
        Log::Current().Error("Linecast: the end points must be finite");
        return std::nullopt;
    }
    const Vec3 delta = to - from;
    const float len = glm::length(delta);
    if (!(len > 0)) return std::nullopt;
    Impl& impl = *impl_;
    impl.SyncForQuery();
    ClosestSegmentEntry cb(impl, mask, triggers, from, delta);
    impl.broadphase.rayTest(ToBt(from), ToBt(to), cb);
    if (!cb.hit) return std::nullopt;
    return RaycastHit{from + delta * cb.best->fraction, cb.best->normal, cb.best->fraction * len, cb.hit->collider};
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                                QueryTriggers triggers) const {
    const float len = glm::length(direction);
    if (!Finite(origin) || !Finite(direction) || !(len > 1e-6f) || !(maxDistance > 0) || !std::isfinite(maxDistance)) {
        Log::Current().Error("Raycast: needs a finite origin, a non-zero direction and a distance > 0");
        return std::nullopt;
    }
    return Linecast(origin, origin + direction / len * maxDistance, mask, triggers);
}

}  // namespace Engine
