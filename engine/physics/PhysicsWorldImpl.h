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
    uint64_t bodyVersion = 0;
    Vec3 syncedCenter{0};
    Quat syncedRotation{1, 0, 0, 0};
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
    std::array<uint32_t, 32> ignoredLayers{};  ///< bit b of row a: layers a and b ignore each other
    uint64_t bodyVersion = 1;  ///< raised when bodies come and go, so entries re-check theirs
    double accumulator = 0;
    Device* device = nullptr;
    uint64_t syncedFrame = ~0ull;
    /// Joined since the last sync: their fields are usually set right after they are added.
    std::vector<InstanceId> fresh;
    /// The colliders each body moves, as of the entries' last body refresh; rebuilt when
    /// colliders or bodies come and go or a collider changes body.
    std::unordered_map<const Rigidbody*, std::vector<ColliderEntry*>> movedBy;
    bool movedByDirty = true;

    mutable btSphereShape querySphere{1};
    mutable btCollisionObject queryObject;

    bool LayersCollide(int a, int b) const { return !((ignoredLayers[static_cast<size_t>(a & 31)] >> (b & 31)) & 1u); }
    /// Whether two colliders can report a contact (the pair rules of the header).
    bool CanTouch(const ColliderEntry& a, const ColliderEntry& b) const;
    /// Reads pose, shape, layer and flags of one collider; re-inserts it when its pair rules changed.
    void Sync(ColliderEntry& e);
    /// Re-reads the body of a collider when bodies came or went or its object was re-parented;
    /// true when it changed.
    bool RefreshBody(ColliderEntry& e);
    void SyncAll();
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
