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

/// The broadphase walks the colliders whose boxes the segment crosses (grown by the radius of a
/// swept sphere); each is tested exactly in its own frame, and the earliest entry wins (equal
/// ones: the collider made first).
class ClosestSegmentEntry : public btBroadphaseRayCallback {
public:
    ClosestSegmentEntry(const PhysicsWorld::Impl& impl, LayerMask mask, QueryTriggers triggers, Vec3 from, Vec3 delta,
                        float radius = 0)
        : impl_(impl), mask_(mask), triggers_(triggers), from_(ToBt(from)), delta_(ToBt(delta)), radius_(radius) {
        AimRay(*this, delta_);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        const ColliderEntry* e = FromProxy(proxy);
        if (!e || !impl_.Accepts(*e, mask_, triggers_)) return true;
        const auto [origin, delta] = InShapeFrame(*e, from_, delta_);
        const auto entry = radius_ > 0 ? SphereEnters(SolidShape(e->dims), radius_, origin, delta)
                                       : SegmentEnters(SolidShape(e->dims), origin, delta);
        if (!entry) return true;
        if (best && (entry->fraction > best->fraction || (entry->fraction == best->fraction && e->id > hit->id)))
            return true;
        best = entry;
        best->normal = FromBt(e->object.getWorldTransform().getBasis() * ToBt(entry->normal));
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
    float radius_;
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
    const Vec3 delta = dir * maxDistance;
    ClosestSegmentEntry cb(impl, mask, triggers, origin, delta, radius);
    impl.broadphase.rayTest(ToBt(origin), ToBt(origin + delta), cb, ToBt(Vec3(-radius)), ToBt(Vec3(radius)));
    if (!cb.hit) return std::nullopt;
    const Vec3 centre = origin + delta * cb.best->fraction;
    return RaycastHit{centre - cb.best->normal * radius, cb.best->normal, cb.best->fraction * maxDistance,
                      cb.hit->collider};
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
