// The fixed step of PhysicsWorld: integration of simulated bodies and trigger contacts.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SegmentCast.h"
#include "engine/physics/SphereCollider.h"

namespace Engine {

namespace {

/// A trigger sphere that moved further than its radius in one step.
struct SweptTrigger {
    InstanceId id;
    Vec3 from, to;
};

/// Collects every collider the swept sphere passes, not just the first: the broadphase walks the
/// colliders whose boxes the sweep reaches, and each is tested exactly in its own frame.
class AllSweepHits : public btBroadphaseRayCallback {
public:
    AllSweepHits(const PhysicsWorld::Impl& impl, const ColliderEntry& self, const btVector3& from, const btVector3& delta)
        : impl_(impl), self_(self), from_(from), delta_(delta) {
        AimRay(*this, delta_);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        const auto* e = EntryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!e || e == &self_ || !impl_.CanTouch(self_, *e)) return true;
        const auto [origin, delta] = InShapeFrame(*e, from_, delta_);
        if (SphereEnters(SolidShape(e->dims), std::max(self_.dims.radius, 1e-4f), origin, delta)) hits.push_back(e->id);
        return true;
    }
    std::vector<InstanceId> hits;

private:
    const PhysicsWorld::Impl& impl_;
    const ColliderEntry& self_;
    btVector3 from_, delta_;
};

ColliderPair MakePair(InstanceId a, InstanceId b) { return a < b ? ColliderPair{a, b} : ColliderPair{b, a}; }

void Integrate(PhysicsWorld& world, PhysicsWorld::Impl& impl, float h, std::vector<SweptTrigger>& swept) {
    const std::vector<Rigidbody*> bodies = impl.bodies;  // a move may not add bodies, but be safe
    for (Rigidbody* body : bodies) {
        if (body->isKinematic || !body->isActiveAndEnabled()) continue;
        Transform& t = body->transform();
        if (glm::dot(body->angularVelocity, body->angularVelocity) > 0) {
            const float w = glm::length(body->angularVelocity);
            t.SetRotation(glm::angleAxis(w * h, body->angularVelocity / w) * t.rotation());
        }
        const Vec3 delta = body->velocity * h;
        if (glm::dot(delta, delta) == 0) continue;
        std::vector<std::pair<SphereCollider*, Vec3>> spheres;
        for (SphereCollider* s : body->gameObject().GetComponentsInChildren<SphereCollider>())
            if (s->isTrigger && impl.entries.count(s)) spheres.emplace_back(s, s->WorldCenter());
        world.MoveBody(*body, t.position() + delta);
        for (auto& [s, from] : spheres) {
            const Vec3 to = s->WorldCenter();
            // spheres spaced at most a diameter apart touch every surface they pass, however thin
            // (with a little slack: a bullet of radius 0.1 at 10 units/s moves exactly a diameter)
            if (glm::length(to - from) > 2 * s->WorldShape().radius + 1e-4f)
                swept.push_back({s->instanceId(), from, to});
        }
    }
}

std::set<ColliderPair> TouchingPairs(PhysicsWorld::Impl& impl, const std::vector<SweptTrigger>& swept) {
    std::set<ColliderPair> touching;
    const int manifolds = impl.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = impl.dispatcher.getManifoldByIndexInternal(i);
        const auto* a = EntryOf(m->getBody0());
        const auto* b = EntryOf(m->getBody1());
        if (!a || !b || !impl.CanTouch(*a, *b)) continue;
        for (int j = 0; j < m->getNumContacts(); ++j)
            if (m->getContactPoint(j).getDistance() <= 0) {
                touching.insert(MakePair(a->id, b->id));
                break;
            }
    }
    for (const SweptTrigger& s : swept) {
        auto it = impl.byId.find(s.id);
        if (it == impl.byId.end()) continue;
        ColliderEntry& e = *it->second;
        const btVector3 from = ToBt(s.from), delta = ToBt(s.to - s.from);
        AllSweepHits hits(impl, e, from, delta);
        const btVector3 grow = ToBt(Vec3(std::max(e.dims.radius, 1e-4f)));
        impl.broadphase.rayTest(from, from + delta, hits, -grow, grow);
        for (InstanceId other : hits.hits) touching.insert(MakePair(e.id, other));
    }
    return touching;
}

Collider* Live(PhysicsWorld::Impl& impl, InstanceId id) {
    auto it = impl.byId.find(id);
    return it == impl.byId.end() ? nullptr : it->second->collider;
}

/// Calls OnTriggerEnter(other) on every enabled component of `self`'s object.
void Deliver(Collider& self, Collider& other) {
    SceneObject& object = self.gameObject();
    std::vector<Component*> targets;
    for (const auto& c : object.components()) targets.push_back(c.get());
    for (Component* c : targets) {
        if (!c->isActiveAndEnabled()) continue;
        object.device().Guarded("OnTriggerEnter", &object, [&] { c->OnTriggerEnter(other); });
    }
}

}  // namespace

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    const double h = fixedDeltaTime > 0 ? fixedDeltaTime : 0.02;
    const int limit = std::max(1, maxSubSteps);
    impl_->accumulator += dt;
    int steps = 0;
    // a small tolerance keeps frames of exactly one step from drifting into skipped steps
    while (impl_->accumulator >= h - 1e-7 && steps < limit) {
        impl_->accumulator -= h;
        StepFixed();
        ++steps;
    }
    if (steps == limit) impl_->accumulator = std::min(impl_->accumulator, h);
    if (impl_->accumulator < 0) impl_->accumulator = 0;
}

void PhysicsWorld::StepFixed() {
    Impl& impl = *impl_;
    const float h = fixedDeltaTime > 0 ? fixedDeltaTime : 0.02f;
    std::vector<SweptTrigger> swept;
    Integrate(*this, impl, h, swept);
    impl.SyncAll();
    // poses and bounds are up to date from the sync: only pairs and contacts are left to compute
    impl.world.computeOverlappingPairs();
    impl.dispatcher.dispatchAllCollisionPairs(impl.world.getPairCache(), impl.world.getDispatchInfo(), &impl.dispatcher);
    std::set<ColliderPair> touching = TouchingPairs(impl, swept);

    std::vector<ColliderPair> began;
    std::set_difference(touching.begin(), touching.end(), impl.overlaps.begin(), impl.overlaps.end(),
                        std::back_inserter(began));
    impl.overlaps = std::move(touching);
    // handlers may disable, deactivate or move colliders: each one is looked up again before use
    for (const ColliderPair& p : began) {
        Collider* a = Live(impl, p.first);
        Collider* b = Live(impl, p.second);
        if (!a || !b) continue;
        Deliver(*a, *b);
        a = Live(impl, p.first);
        b = Live(impl, p.second);
        if (a && b) Deliver(*b, *a);
    }
}

}  // namespace Engine
