// Requested moves of bodies: sweep the body's shape, stop short of solid colliders and slide
// along them with what is left of the move.
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

namespace {

// Stopping this far short of a surface keeps the next sweep from starting in contact, where
// Bullet's normals are least reliable.
constexpr float kSkin = 0.01f;
// A move meets at most a corner (two walls) and a floor in practice; more passes only jitter.
constexpr int kSlidePasses = 4;

class SolidSweep : public btCollisionWorld::ClosestConvexResultCallback {
public:
    SolidSweep(const PhysicsWorld::Impl& impl, const ColliderEntry& self, const Rigidbody& body, const btVector3& from,
               const btVector3& to)
        : ClosestConvexResultCallback(from, to), impl_(impl), self_(self), body_(body) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* e = EntryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!e || e == &self_ || e->collider->isTrigger || !impl_.LayersCollide(self_.layer, e->collider->layer()))
            return false;
        return e->collider->attachedRigidbody() != &body_;
    }

private:
    const PhysicsWorld::Impl& impl_;
    const ColliderEntry& self_;
    const Rigidbody& body_;
};

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Impl::SweepShape(const ColliderEntry& e, Vec3 delta, const Rigidbody& self,
                                                         float& fraction) const {
    const btTransform start = e.object.getWorldTransform();
    btTransform end = start;
    end.setOrigin(start.getOrigin() + ToBt(delta));
    SolidSweep cb(*this, e, self, start.getOrigin(), end.getOrigin());
    world.convexSweepTest(e.shape.get(), start, end, cb);
    if (!cb.hasHit()) return std::nullopt;
    fraction = cb.m_closestHitFraction;
    Vec3 n = FromBt(cb.m_hitNormalWorld);
    const float len = glm::length(n);
    n = len > 1e-6f ? n / len : -glm::normalize(delta);
    if (glm::dot(n, delta) > 0) n = -n;
    return RaycastHit{FromBt(cb.m_hitPointWorld), n, 0, EntryOf(cb.m_hitCollisionObject)->collider};
}

void PhysicsWorld::MoveBody(Rigidbody& body, Vec3 target) {
    Impl& impl = *impl_;
    Transform& t = body.transform();
    ColliderEntry* sweep = impl.SweepEntry(body);
    if (!sweep || !std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) {
        if (std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.z)) t.SetPosition(target);
        impl.SyncBody(body);
        return;
    }
    ColliderEntry& e = *sweep;
    impl.SyncForQuery();
    impl.Sync(e);
    Vec3 position = t.position();
    Vec3 remaining = target - position;
    for (int pass = 0; pass < kSlidePasses; ++pass) {
        const float len = glm::length(remaining);
        if (len < 1e-6f) break;
        float fraction = 1;
        const auto hit = impl.SweepShape(e, remaining, body, fraction);
        if (!hit) {
            position += remaining;
            break;
        }
        const float travel = std::max(0.0f, fraction * len - kSkin);
        position += remaining * (travel / len);
        const Vec3 rest = remaining * (1 - travel / len);
        remaining = rest - hit->normal * glm::dot(rest, hit->normal);
        t.SetPosition(position);
        impl.Sync(e);
    }
    t.SetPosition(position);
    impl.SyncBody(body);
}

}  // namespace Engine
