// The fixed step of PhysicsWorld: integration of simulated bodies and trigger contacts.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SegmentCast.h"

namespace Engine {

namespace {

/// Steps of flight a flying trigger sphere's broadphase box reaches ahead: its box is set again
/// about once in so many steps instead of at every one, for a few more candidate pairs.
constexpr float kFlightSteps = 8;

/// A trigger sphere that moved further than its radius in one step.
struct SweptTrigger {
    InstanceId id;
    Vec3 from, to;
};

/// Whether the swept sphere `self` passes through `other` on its way (tested exactly in the
/// other's frame).
bool SweepMeets(const PhysicsWorld::Impl& impl, const ColliderEntry& self, const SweptTrigger& s, const ColliderEntry& other) {
    if (&other == &self || !impl.CanTouch(self, other)) return false;
    const auto [origin, delta] = InShapeFrame(other, ToBt(s.from), ToBt(s.to - s.from));
    return SphereEnters(SolidShape(other.dims), std::max(self.dims.radius, 1e-4f), origin, delta).has_value();
}

/// The broadphase box of the whole sweep: the sphere at both ends.
btDbvtVolume SweepBox(const ColliderEntry& e, const SweptTrigger& s) {
    const btVector3 grow = ToBt(Vec3(std::max(e.dims.radius, 1e-4f)));
    return btDbvtVolume::FromMM(ToBt(glm::min(s.from, s.to)) - grow, ToBt(glm::max(s.from, s.to)) + grow);
}

/// Collects the colliders a sweep meets among those whose boxes overlap the sweep's box.
class SweepQuery : public btDbvt::ICollide {
public:
    SweepQuery(const PhysicsWorld::Impl& impl, const ColliderEntry& self, const SweptTrigger& s)
        : impl_(impl), self_(self), sweep_(s) {}
    void Process(const btDbvtNode* leaf) override {
        const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        const auto* e = EntryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (e && SweepMeets(impl_, self_, sweep_, *e)) hits.push_back(e->id);
    }
    std::vector<InstanceId> hits;

private:
    const PhysicsWorld::Impl& impl_;
    const ColliderEntry& self_;
    const SweptTrigger& sweep_;
};

ColliderPair MakePair(InstanceId a, InstanceId b) { return a < b ? ColliderPair{a, b} : ColliderPair{b, a}; }

void Integrate(PhysicsWorld& world, PhysicsWorld::Impl& impl, float h, std::vector<SweptTrigger>& swept) {
    const std::vector<Rigidbody*> bodies = impl.bodies;  // a move may not add bodies, but be safe
    std::vector<std::pair<const Collider*, Vec3>> spheres;  // the trigger spheres of one body
    // every collider filed under its body as of now (re-parented ones included)
    for (auto& [collider, entry] : impl.entries) impl.RefreshBody(*entry);
    for (Rigidbody* body : bodies) {
        if (body->isKinematic || !body->isActiveAndEnabled()) continue;
        const bool turns = glm::dot(body->angularVelocity, body->angularVelocity) > 0;
        const Vec3 delta = body->velocity * h;
        if (!turns && glm::dot(delta, delta) == 0) continue;
        // where the trigger spheres start, before the turn: a sphere off the body's centre moves
        // with the turn as well
        spheres.clear();
        impl.ForEachMovedBy(*body, [&](const ColliderEntry& e) {
            if (e.dims.kind == ColliderShape::Kind::Sphere && e.collider->isTrigger)
                spheres.emplace_back(e.collider, e.collider->WorldCenter());
        });
        Transform& t = body->transform();
        if (turns) {
            const float w = glm::length(body->angularVelocity);
            t.SetRotation(glm::angleAxis(w * h, body->angularVelocity / w) * t.rotation());
        }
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

/// Adds the colliders every sweep passes through. A sweep that lies within its sphere's
/// broadphase box (a flying sphere's usually does) finds its candidates among the pairs the
/// broadphase keeps anyway; another one asks the broadphase trees.
void SweptContacts(PhysicsWorld::Impl& impl, const std::vector<SweptTrigger>& swept, std::set<ColliderPair>& touching) {
    std::vector<ColliderEntry*> fromPairs;
    for (size_t i = 0; i < swept.size(); ++i) {
        auto it = impl.byId.find(swept[i].id);
        if (it == impl.byId.end()) continue;
        ColliderEntry& e = *it->second;
        const btDbvtVolume box = SweepBox(e, swept[i]);
        const btBroadphaseProxy* proxy = e.object.getBroadphaseHandle();
        if (proxy && btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax).Contain(box)) {
            e.sweep = static_cast<int>(i);
            fromPairs.push_back(&e);
            continue;
        }
        SweepQuery query(impl, e, swept[i]);
        for (btDbvt& set : impl.broadphase.m_sets) set.collideTVNoStackAlloc(set.m_root, box, impl.nodeStack, query);
        for (InstanceId other : query.hits) touching.insert(MakePair(e.id, other));
    }
    if (fromPairs.empty()) return;
    const btBroadphasePairArray& pairs = impl.world.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        const ColliderEntry* a = EntryOf(static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject));
        const ColliderEntry* b = EntryOf(static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject));
        if (!a || !b) continue;
        if ((a->sweep >= 0 && SweepMeets(impl, *a, swept[static_cast<size_t>(a->sweep)], *b)) ||
            (b->sweep >= 0 && SweepMeets(impl, *b, swept[static_cast<size_t>(b->sweep)], *a)))
            touching.insert(MakePair(a->id, b->id));
    }
    for (ColliderEntry* e : fromPairs) e->sweep = -1;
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
    SweptContacts(impl, swept, touching);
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
    impl.fixedStep = h;
    impl.flightAhead = h * kFlightSteps;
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
