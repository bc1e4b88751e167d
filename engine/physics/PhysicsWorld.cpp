#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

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

bool PhysicsWorld::Impl::RefreshBody(ColliderEntry& e) {
    const Transform* parent = e.collider->transform().parent();
    if (e.bodyVersion == bodyVersion && parent == e.syncedParent) return false;
    e.bodyVersion = bodyVersion;
    e.syncedParent = parent;
    const Rigidbody* body = e.collider->attachedRigidbody();
    if (body && !body->isActiveAndEnabled()) body = nullptr;
    const bool changed = body != e.body;
    e.body = body;
    if (changed) movedByDirty = true;
    return changed;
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
    const bool rebodied = RefreshBody(e);
    const int layer = c.layer();
    const bool changed = rebodied || layer != e.layer || c.isTrigger != e.trigger;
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
    if (moved || changed) world.updateSingleAabb(&e.object);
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
    // an index rather than a walk of the body's children: a detailed model has a hundred parts
    // and one collider
    if (movedByDirty) {
        movedBy.clear();
        for (auto& [collider, entry] : entries)
            if (entry->body) movedBy[entry->body].push_back(entry.get());
        movedByDirty = false;
    }
    // the body's own colliders directly: one that joined this frame may not know its body yet
    for (const auto& c : body.gameObject().components())
        if (auto own = entries.find(dynamic_cast<const Collider*>(c.get())); own != entries.end()) Sync(*own->second);
    const auto it = movedBy.find(&body);
    if (it == movedBy.end()) return;
    for (ColliderEntry* e : it->second)
        if (e->owner != &body.gameObject()) Sync(*e);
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
    entry->bodyVersion = 0;
    entry->object.setUserPointer(entry.get());
    entry->object.setActivationState(DISABLE_DEACTIVATION);
    ColliderEntry& e = *entry;
    impl_->byId[e.id] = &e;
    impl_->entries.emplace(&c, std::move(entry));
    e.shape = MakeBulletShape(e.dims = c.WorldShape());
    e.object.setCollisionShape(e.shape.get());
    // flags are read before insertion so the first pairs are filtered by the right rules
    impl_->RefreshBody(e);
    e.syncedCenter = c.WorldCenter();
    e.syncedRotation = c.transform().rotation();
    e.object.setWorldTransform(ToBt(e.syncedCenter, e.syncedRotation));
    impl_->world.addCollisionObject(&e.object);
    impl_->fresh.push_back(e.id);
    impl_->movedByDirty = true;
}

void PhysicsWorld::Remove(Collider& c) {
    auto it = impl_->entries.find(&c);
    if (it == impl_->entries.end()) return;
    const InstanceId id = it->second->id;
    impl_->world.removeCollisionObject(&it->second->object);
    impl_->byId.erase(id);
    impl_->entries.erase(it);
    impl_->movedByDirty = true;
    std::erase_if(impl_->overlaps, [id](const ColliderPair& p) { return p.first == id || p.second == id; });
}

void PhysicsWorld::Add(Rigidbody& body) {
    if (std::find(impl_->bodies.begin(), impl_->bodies.end(), &body) != impl_->bodies.end()) return;
    impl_->device = &body.device();
    impl_->bodies.push_back(&body);
    ++impl_->bodyVersion;
    impl_->movedByDirty = true;
}

void PhysicsWorld::Remove(Rigidbody& body) {
    const auto before = impl_->bodies.size();
    std::erase(impl_->bodies, &body);
    if (impl_->bodies.size() != before) {
        ++impl_->bodyVersion;
        impl_->movedByDirty = true;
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
