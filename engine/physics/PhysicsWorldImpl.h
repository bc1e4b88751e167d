#pragma once
// Internal to engine/physics: the Bullet side of PhysicsWorld. Not for use outside this folder.
#include <array>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

inline btVector3 ToBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBt(p)); }

/// One collider in the Bullet world. Its collision object's user pointer points back here.
struct ColliderEntry {
    Collider* collider = nullptr;
    InstanceId id = 0;
    btCollisionObject object;
    std::unique_ptr<btConvexShape> shape;
    ColliderShape dims;
    const SceneObject* owner = nullptr;
    int layer = 0;
    bool trigger = false;
    const Rigidbody* body = nullptr;  ///< the enabled body that moves it, if any
    const Transform* syncedParent = nullptr;
    bool bodyGone = false;  ///< its body went away: `body` is read again at the next sync
    bool refilter = false;  ///< its pair rules changed since it was last inserted
    Vec3 syncedCenter{0};
    Quat syncedRotation{1, 0, 0, 0};
    /// A flying trigger sphere holds a broadphase box over the steps ahead of it, so the
    /// broadphase is not updated at every step and its pairs include what its sweeps can meet.
    bool holdsFlight = false;
    btVector3 heldMin{0, 0, 0}, heldMax{0, 0, 0};
    int sweep = -1;  ///< during a step's contacts: index of its sweep, if it was swept
};

inline ColliderEntry* EntryOf(const btCollisionObject* o) {
    return o ? static_cast<ColliderEntry*>(o->getUserPointer()) : nullptr;
}

/// Broadphase pairs exist only where a contact could be reported; solid-on-solid pairs would
/// cost narrowphase work for nothing because moves sweep instead.
class ContactPairFilter : public btOverlapFilterCallback {
public:
    explicit ContactPairFilter(const PhysicsWorld::Impl& impl) : impl_(impl) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;

private:
    const PhysicsWorld::Impl& impl_;
};

using ColliderPair = std::pair<InstanceId, InstanceId>;  ///< lower id first

struct PhysicsWorld::Impl {
    Impl();

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    ContactPairFilter filter{*this};

    std::unordered_map<const Collider*, std::unique_ptr<ColliderEntry>> entries;
    std::unordered_map<InstanceId, ColliderEntry*> byId;
    std::vector<Rigidbody*> bodies;
    std::set<ColliderPair> overlaps;  ///< touching at the end of the last fixed step
    float fixedStep = 0.02f;  ///< [Units: s] of the current (or last) fixed step
    /// [Units: s] how far ahead of a flying trigger sphere its broadphase box reaches
    float flightAhead = 0.16f;
    std::array<uint32_t, 32> ignoredLayers{};  ///< bit b of row a: layers a and b ignore each other
    double accumulator = 0;
    Device* device = nullptr;
    uint64_t syncedFrame = ~0ull;
    /// Joined since the last sync: their fields are usually set right after they are added.
    std::vector<InstanceId> fresh;
    /// The colliders of each object, in the order of its components (creation order).
    std::unordered_map<const SceneObject*, std::vector<ColliderEntry*>> byOwner;
    /// The colliders each body moves, as of the entries' last body refresh: kept as entries
    /// change body, so a body's colliders are found without walking its object's components.
    std::unordered_map<const Rigidbody*, std::vector<ColliderEntry*>> movedBy;
    std::vector<ColliderEntry*> scratch;  ///< ForEachMovedBy's list (not re-entrant)

    btNodeStack nodeStack;  ///< the broadphase walks of swept triggers
    mutable btSphereShape querySphere{1};
    mutable btCollisionObject queryObject;

    bool LayersCollide(int a, int b) const { return !((ignoredLayers[static_cast<size_t>(a & 31)] >> (b & 31)) & 1u); }
    /// Whether two colliders can report a contact (the pair rules of the header).
    bool CanTouch(const ColliderEntry& a, const ColliderEntry& b) const;
    /// Reads pose, shape, layer and flags of one collider; re-inserts it when its pair rules changed.
    void Sync(ColliderEntry& e);
    /// Re-reads the body of a collider when its body went away or its object was re-parented
    /// (or when `force`d), and refiles it when it changed.
    void RefreshBody(ColliderEntry& e, bool force = false);
    /// Files `e` under `body` in movedBy (null: under none).
    void SetBody(ColliderEntry& e, const Rigidbody* body);
    /// Re-reads the bodies of the colliders of `root`'s object and its descendants.
    void RefreshBodiesUnder(const Transform& root);
    /// The colliders of `object` (none: an empty list).
    const std::vector<ColliderEntry*>& OwnEntries(const SceneObject& object) const;
    /// The shape swept by moves of `body`: its object's first solid collider.
    ColliderEntry* SweepEntry(const Rigidbody& body) const;
    /// Calls `fn(entry)` for every collider `body` moves: its object's, then its children's.
    template <class Fn>
    void ForEachMovedBy(const Rigidbody& body, Fn&& fn);
    void SyncAll();
    /// Sets the broadphase box of `e` from its pose (a flying sphere's: see holdsFlight);
    /// `reinserted` when Bullet has just set a box of its own.
    void UpdateBounds(ColliderEntry& e, bool reinserted);
    /// Syncs once per frame before a query, so queries see what moved since the last step.
    void SyncForQuery();
    /// Syncs the colliders `body` moves (its own and those of its object).
    void SyncBody(const Rigidbody& body);
    /// The first solid collider hit by `e`'s shape moving from its pose by `delta`, skipping
    /// colliders of `self`'s body. Fraction of `delta` in `fraction`.
    std::optional<RaycastHit> SweepShape(const ColliderEntry& e, Vec3 delta, const Rigidbody& self, float& fraction) const;
    /// Live fields, not the synced copies: a collider set up after it joined is judged as it is now.
    bool Accepts(const ColliderEntry& e, LayerMask mask, QueryTriggers triggers) const {
        return mask.Contains(e.collider->layer()) && (triggers == QueryTriggers::Collide || !e.collider->isTrigger);
    }
};

template <class Fn>
void PhysicsWorld::Impl::ForEachMovedBy(const Rigidbody& body, Fn&& fn) {
    const SceneObject* object = &body.gameObject();
    // the object's own colliders from their index: one that joined before its body was enabled
    // is filed under the body only at its next refresh. A copy, as `fn` may refile entries.
    scratch.assign(OwnEntries(*object).begin(), OwnEntries(*object).end());
    if (const auto it = movedBy.find(&body); it != movedBy.end())
        for (ColliderEntry* e : it->second)
            if (e->owner != object) scratch.push_back(e);
    for (ColliderEntry* e : scratch) fn(*e);
}

/// The shape as the world uses it: no dimension below a tenth of a millimetre.
ColliderShape SolidShape(const ColliderShape& s);

/// Points a broadphase ray walk along `delta` (the walk visits the colliders whose boxes the
/// segment, grown by the box the walk is given, crosses).
inline void AimRay(btBroadphaseRayCallback& ray, const btVector3& delta) {
    const btVector3 dir = delta.normalized();
    for (int i = 0; i < 3; ++i) {
        ray.m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
        ray.m_signs[i] = ray.m_rayDirectionInverse[i] < 0;
    }
    ray.m_lambda_max = dir.dot(delta);
}

/// Where a shape entry sees a point and a motion given in world space.
inline std::pair<Vec3, Vec3> InShapeFrame(const ColliderEntry& e, const btVector3& from, const btVector3& delta) {
    const btTransform& pose = e.object.getWorldTransform();
    const btMatrix3x3 toLocal = pose.getBasis().transpose();
    return {FromBt(toLocal * (from - pose.getOrigin())), FromBt(toLocal * delta)};
}
std::unique_ptr<btConvexShape> MakeBulletShape(const ColliderShape& s);

}  // namespace Engine
