#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereContactAlgorithm.h"

namespace Engine {

namespace {
// Bullet keeps a safety margin inside convex shapes; a thin box must not get a margin larger than
// itself, or its inner box turns inside out.
constexpr float kMargin = 0.04f;
constexpr float kMinDimension = 1e-4f;
}  // namespace

ColliderShape SolidShape(const ColliderShape& s) {
    ColliderShape out = s;
    out.halfExtents = glm::max(s.halfExtents, Vec3(kMinDimension));
    out.radius = std::max(s.radius, kMinDimension);
    out.height = std::max(s.height, 2 * out.radius);
    return out;
}

std::unique_ptr<btConvexShape> MakeBulletShape(const ColliderShape& shape) {
    const ColliderShape s = SolidShape(shape);
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            auto box = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
            box->setMargin(std::min(kMargin, std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z})));
            return box;
        }
        case ColliderShape::Kind::Sphere:
            return std::make_unique<btSphereShape>(s.radius);
        case ColliderShape::Kind::Capsule:
            return std::make_unique<btCapsuleShape>(s.radius, s.height - 2 * s.radius);
    }
    return nullptr;
}

bool ContactPairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    const auto* ea = EntryOf(static_cast<const btCollisionObject*>(a->m_clientObject));
    const auto* eb = EntryOf(static_cast<const btCollisionObject*>(b->m_clientObject));
    return ea && eb && impl_.CanTouch(*ea, *eb);
}

PhysicsWorld::Impl::Impl() {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    SphereContactAlgorithm::Register(dispatcher);
    // pairs are needed only at the fixed step, which computes them for everything that moved;
    // finding them at every requested move as well made each character's step cost twice
    broadphase.m_deferedcollide = true;
    queryObject.setCollisionShape(&querySphere);
}

bool PhysicsWorld::Impl::CanTouch(const ColliderEntry& a, const ColliderEntry& b) const {
    // parts of one body never touch each other
    return (a.trigger || b.trigger) && (a.body || b.body) && a.owner != b.owner && (!a.body || a.body != b.body) &&
           LayersCollide(a.layer, b.layer);
}

void PhysicsWorld::Impl::RefreshBody(ColliderEntry& e, bool force) {
    const Transform* parent = e.collider->transform().parent();
    if (!force && !e.bodyGone && parent == e.syncedParent) return;
    e.bodyGone = false;
    e.syncedParent = parent;
    const Rigidbody* body = e.collider->attachedRigidbody();
    if (body && !body->isActiveAndEnabled()) body = nullptr;
    if (body != e.body) SetBody(e, body);
}

void PhysicsWorld::Impl::SetBody(ColliderEntry& e, const Rigidbody* body) {
    if (e.body) {
        auto it = movedBy.find(e.body);
        if (it != movedBy.end()) {
            std::erase(it->second, &e);
            if (it->second.empty()) movedBy.erase(it);
        }
    }
    e.body = body;
    e.refilter = true;
    if (body) movedBy[body].push_back(&e);
}

void PhysicsWorld::Impl::RefreshBodiesUnder(const Transform& root) {
    for (ColliderEntry* e : OwnEntries(root.gameObject())) RefreshBody(*e, true);
    for (const Transform* child : root.children()) RefreshBodiesUnder(*child);
}

const std::vector<ColliderEntry*>& PhysicsWorld::Impl::OwnEntries(const SceneObject& object) const {
    static const std::vector<ColliderEntry*> none;
    const auto it = byOwner.find(&object);
    return it == byOwner.end() ? none : it->second;
}

ColliderEntry* PhysicsWorld::Impl::SweepEntry(const Rigidbody& body) const {
    for (ColliderEntry* e : OwnEntries(body.gameObject()))
        if (!e->collider->isTrigger) return e;
    return nullptr;
}

void PhysicsWorld::Impl::Sync(ColliderEntry& e) {
    Collider& c = *e.collider;
    const ColliderShape dims = c.WorldShape();
    const bool reshaped = !e.shape || !(dims == e.dims);
    if (reshaped) {
        e.shape = MakeBulletShape(dims);
        e.dims = dims;
        e.object.setCollisionShape(e.shape.get());
    }
    RefreshBody(e);
    const int layer = c.layer();
    const bool changed = e.refilter || layer != e.layer || c.isTrigger != e.trigger;
    e.refilter = false;
    e.layer = layer;
    e.trigger = c.isTrigger;
    const Vec3 center = c.WorldCenter();
    const Quat rotation = c.transform().rotation();
    const bool moved = reshaped || center != e.syncedCenter || rotation != e.syncedRotation;
    if (moved) {
        e.syncedCenter = center;
        e.syncedRotation = rotation;
        e.object.setWorldTransform(ToBt(center, rotation));
    }
    if (changed) {
        // pairs were filtered with the old rules; re-inserting filters them anew
        world.removeCollisionObject(&e.object);
        world.addCollisionObject(&e.object);
    }
    // most colliders are walls that never move: their broadphase entry stays as it is
    if (moved || changed) UpdateBounds(e, changed);
}

void PhysicsWorld::Impl::UpdateBounds(ColliderEntry& e, bool reinserted) {
    btVector3 lo, hi;
    e.shape->getAabb(e.object.getWorldTransform(), lo, hi);
    // padded as Bullet pads every box, for the contacts it keeps
    const btVector3 pad(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= pad;
    hi += pad;
    const bool flies = e.trigger && e.dims.kind == ColliderShape::Kind::Sphere && e.body && !e.body->isKinematic &&
                       e.body->velocity != Vec3(0);
    e.holdsFlight = e.holdsFlight && flies;
    if (flies) {
        const auto inside = [&](const btVector3& a, const btVector3& b) {
            return e.heldMin.x() <= a.x() && e.heldMin.y() <= a.y() && e.heldMin.z() <= a.z() && b.x() <= e.heldMax.x() &&
                   b.y() <= e.heldMax.y() && b.z() <= e.heldMax.z();
        };
        if (e.holdsFlight && !reinserted && inside(lo, hi)) return;
        // from a step behind (the step that brought it here is swept within the box) to the
        // steps ahead
        const btVector3 ahead = ToBt(e.body->velocity * flightAhead);
        const btVector3 behind = ToBt(-e.body->velocity * fixedStep);
        btVector3 low = ahead, high = ahead;
        low.setMin(behind);
        low.setMin(btVector3(0, 0, 0));
        high.setMax(behind);
        high.setMax(btVector3(0, 0, 0));
        lo += low;
        hi += high;
        e.holdsFlight = true;
        e.heldMin = lo;
        e.heldMax = hi;
    }
    broadphase.setAabb(e.object.getBroadphaseHandle(), lo, hi, &dispatcher);
}

void PhysicsWorld::Impl::SyncAll() {
    for (auto& [collider, entry] : entries) Sync(*entry);
    fresh.clear();
    if (device) syncedFrame = device->time.frameCount;
}

void PhysicsWorld::Impl::SyncForQuery() {
    if (device && syncedFrame != device->time.frameCount) {
        SyncAll();
        return;
    }
    for (InstanceId id : fresh) {
        auto it = byId.find(id);
        if (it != byId.end()) Sync(*it->second);
    }
    fresh.clear();
}

void PhysicsWorld::Impl::SyncBody(const Rigidbody& body) {
    ForEachMovedBy(body, [this](ColliderEntry& e) { Sync(e); });
}

// ---- PhysicsWorld ----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    for (auto& [collider, entry] : impl_->entries) impl_->world.removeCollisionObject(&entry->object);
}

PhysicsWorld& PhysicsWorld::Current() {
    auto* world = Device::Current().FindService<PhysicsWorld>();
    if (!world) throw std::logic_error("the current device has no physics world");
    return *world;
}

void PhysicsWorld::Add(Collider& c) {
    if (impl_->entries.count(&c)) return;
    impl_->device = &c.device();
    auto entry = std::make_unique<ColliderEntry>();
    entry->collider = &c;
    entry->id = c.instanceId();
    entry->owner = &c.gameObject();
    entry->layer = c.layer();
    entry->trigger = c.isTrigger;
    entry->object.setUserPointer(entry.get());
    entry->object.setActivationState(DISABLE_DEACTIVATION);
    ColliderEntry& e = *entry;
    impl_->byId[e.id] = &e;
    impl_->entries.emplace(&c, std::move(entry));
    // kept in component order, which is the order of creation
    auto& own = impl_->byOwner[e.owner];
    const auto byId = [](const ColliderEntry* a, const ColliderEntry* b) { return a->id < b->id; };
    own.insert(std::upper_bound(own.begin(), own.end(), &e, byId), &e);
    e.shape = MakeBulletShape(e.dims = c.WorldShape());
    e.object.setCollisionShape(e.shape.get());
    // flags are read before insertion so the first pairs are filtered by the right rules
    impl_->RefreshBody(e, true);
    e.syncedCenter = c.WorldCenter();
    e.syncedRotation = c.transform().rotation();
    e.object.setWorldTransform(ToBt(e.syncedCenter, e.syncedRotation));
    impl_->world.addCollisionObject(&e.object);
    e.refilter = false;
    impl_->fresh.push_back(e.id);
}

void PhysicsWorld::Remove(Collider& c) {
    auto it = impl_->entries.find(&c);
    if (it == impl_->entries.end()) return;
    ColliderEntry& e = *it->second;
    const InstanceId id = e.id;
    impl_->world.removeCollisionObject(&e.object);
    impl_->SetBody(e, nullptr);
    if (auto own = impl_->byOwner.find(e.owner); own != impl_->byOwner.end()) {
        std::erase(own->second, &e);
        if (own->second.empty()) impl_->byOwner.erase(own);
    }
    impl_->byId.erase(id);
    impl_->entries.erase(it);
    std::erase_if(impl_->overlaps, [id](const ColliderPair& p) { return p.first == id || p.second == id; });
}

void PhysicsWorld::Add(Rigidbody& body) {
    if (std::find(impl_->bodies.begin(), impl_->bodies.end(), &body) != impl_->bodies.end()) return;
    impl_->device = &body.device();
    impl_->bodies.push_back(&body);
    // the colliders below it may have moved with a body further up, or with none
    impl_->RefreshBodiesUnder(body.transform());
}

void PhysicsWorld::Remove(Rigidbody& body) {
    std::erase(impl_->bodies, &body);
    // its colliders look for their body again at their next sync (one further up, or none): the
    // body may still count as enabled while it is being disabled or destroyed
    auto it = impl_->movedBy.find(&body);
    if (it == impl_->movedBy.end()) return;
    const std::vector<ColliderEntry*> moved = std::move(it->second);
    impl_->movedBy.erase(it);
    for (ColliderEntry* e : moved) {
        e->body = nullptr;
        e->bodyGone = true;
        e->refilter = true;
    }
}

void PhysicsWorld::SyncTransforms() { impl_->SyncAll(); }

size_t PhysicsWorld::colliderCount() const { return impl_->entries.size(); }

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Current().Error("IgnoreLayerCollision: layers must lie in 0..31");
        return;
    }
    auto set = [&](int row, int bit) {
        auto& r = impl_->ignoredLayers[static_cast<size_t>(row)];
        r = ignore ? (r | (1u << bit)) : (r & ~(1u << bit));
    };
    set(a, b);
    set(b, a);
    // existing pairs were made under the old matrix
    for (auto& [collider, entry] : impl_->entries) {
        impl_->world.removeCollisionObject(&entry->object);
        impl_->world.addCollisionObject(&entry->object);
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !impl_->LayersCollide(a, b);
}

void PhysicsWorld::OnSceneLoading(Scene&) {
    // the old scene's colliders have left through OnDisable; what is left survives the load
    impl_->accumulator = 0;
}

void PhysicsWorld::OnObjectDestroyed(SceneObject& object) {
    for (auto& c : object.components()) {
        if (auto* col = dynamic_cast<Collider*>(c.get())) Remove(*col);
        if (auto* body = dynamic_cast<Rigidbody*>(c.get())) Remove(*body);
    }
}

}  // namespace Engine
