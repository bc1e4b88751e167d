/*
 * Computes sphere contacts against boxes and capsules in closed form, giving Bullet at most one
 * contact point per pair. Register installs a creator for both orders of the two shapes, and the
 * dispatcher then builds one algorithm per pair through it. At each run the sphere's centre is
 * taken into the other shape's frame, the nearest surface point is found there and brought back to
 * world space, and the sphere's radius is subtracted from the distance. The order chosen at
 * creation decides which body is read as the sphere and which way the normal points.
 */
#include "engine/physics/SphereContactAlgorithm.h"

#include <algorithm>
#include <new>

namespace Engine {

namespace {

/// The point of a shape's surface nearest to `centre`, the surface's outward normal there and the
/// signed distance of `centre` from the surface (negative inside), all in world space.
struct Nearest {
    btVector3 point;
    btVector3 normal;
    btScalar distance;
};

// The normal is only rotated, while the point is also translated. The distance carries over
// unchanged because the pose holds no scale.
Nearest ToWorld(const btTransform& pose, const btVector3& point, const btVector3& normal, btScalar distance) {
    return {pose * point, pose.getBasis() * normal, distance};
}

Nearest NearestOfCapsule(const btCapsuleShape& capsule, const btTransform& pose, const btVector3& centre) {
    const btVector3 local = pose.invXform(centre);
    btVector3 axis(0, 0, 0);  // the nearest point of the capsule's axis
    const int up = capsule.getUpAxis();
    axis[up] = std::clamp(local[up], -capsule.getHalfHeight(), capsule.getHalfHeight());
    const btVector3 apart = local - axis;
    const btScalar length = apart.length();
    // A centre on the axis gives no direction to normalise, so a fixed one avoids dividing by
    // zero; the distance is then minus the radius.
    const btVector3 normal = length > SIMD_EPSILON ? apart / length : btVector3(1, 0, 0);
    return ToWorld(pose, axis + normal * capsule.getRadius(), normal, length - capsule.getRadius());
}

Nearest NearestOfBox(const btBoxShape& box, const btTransform& pose, const btVector3& centre) {
    const btVector3 local = pose.invXform(centre);
    // Bullet keeps a box's extents reduced by its collision margin; this call adds the margin
    // back, so the faces lie at their full size.
    const btVector3 half = box.getHalfExtentsWithMargin();
    btVector3 clamped = local;
    clamped.setMax(-half);
    clamped.setMin(half);
    const btVector3 apart = local - clamped;
    const btScalar length = apart.length();
    if (length > SIMD_EPSILON) return ToWorld(pose, clamped, apart / length, length);
    // inside: out through the nearest face
    int face = 0;
    // The smallest depth wins and ties keep the lower axis. With half extents (1, 2, 3) and a
    // centre at (0.8, 0, 0) the depths are 0.2, 2 and 3, so the point is (1, 0, 0) at distance
    // -0.2.
    for (int i = 1; i < 3; ++i)
        if (half[i] - btFabs(local[i]) < half[face] - btFabs(local[face])) face = i;
    btVector3 normal(0, 0, 0), point = local;
    normal[face] = local[face] < 0 ? -1 : 1;
    point[face] = normal[face] * half[face];
    return ToWorld(pose, point, normal, -(half[face] - btFabs(local[face])));
}

struct CreateFunc : btCollisionAlgorithmCreateFunc {
    explicit CreateFunc(bool sphereSecond) { m_swapped = sphereSecond; }
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override {
        // The memory belongs to the dispatcher, which runs the destructor and takes the block back
        // itself, so this object must not be deleted.
        void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SphereContactAlgorithm));
        return new (memory) SphereContactAlgorithm(ci, body0, body1, m_swapped);
    }
};

}  // namespace

SphereContactAlgorithm::SphereContactAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                               const btCollisionObjectWrapper* body0,
                                               const btCollisionObjectWrapper* body1, bool sphereSecond)
    : btActivatingCollisionAlgorithm(ci, body0, body1), sphereSecond_(sphereSecond) {
    // Held for the algorithm's whole life and given back in the destructor.
    manifold_ = m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
}

SphereContactAlgorithm::~SphereContactAlgorithm() {
    if (manifold_) m_dispatcher->releaseManifold(manifold_);
}

void SphereContactAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                              const btCollisionObjectWrapper* body1, const btDispatcherInfo&,
                                              btManifoldResult* result) {
    const btCollisionObjectWrapper* sphereSide = sphereSecond_ ? body1 : body0;
    const btCollisionObjectWrapper* otherSide = sphereSecond_ ? body0 : body1;
    const btScalar radius = static_cast<const btSphereShape*>(sphereSide->getCollisionShape())->getRadius();
    const btVector3 centre = sphereSide->getWorldTransform().getOrigin();
    const btCollisionShape* other = otherSide->getCollisionShape();
    // Whatever is not a box is cast to a capsule. This holds only because Register names just
    // these two types; another one there needs its own branch here.
    const Nearest near = other->getShapeType() == BOX_SHAPE_PROXYTYPE
                             ? NearestOfBox(*static_cast<const btBoxShape*>(other), otherSide->getWorldTransform(), centre)
                             : NearestOfCapsule(*static_cast<const btCapsuleShape*>(other),
                                                otherSide->getWorldTransform(), centre);
    result->setPersistentManifold(manifold_);
    // the contact is found anew at every step: nothing is carried over from earlier poses
    manifold_->clearManifold();
    const btScalar distance = near.distance - radius;
    // Small positive gaps are still added, so a contact point alone does not prove overlap; its
    // distance does. A centre 0.3 outside a face with radius 0.5 gives -0.2.
    if (distance > manifold_->getContactBreakingThreshold()) return;
    // Bullet takes the normal on body1's surface, pointing to body0, and the point on body1
    if (sphereSecond_)
        result->addContactPoint(-near.normal, centre - near.normal * radius, distance);
    else
        result->addContactPoint(near.normal, near.point, distance);
}

void SphereContactAlgorithm::Register(btCollisionDispatcher& dispatcher) {
    // Static because the dispatcher stores these pointers without copying or owning them, so they
    // must outlive it.
    static CreateFunc sphereFirst(false), sphereSecond(true);
    for (const int other : {BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE}) {
        dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, other, &sphereFirst);
        dispatcher.registerCollisionCreateFunc(other, SPHERE_SHAPE_PROXYTYPE, &sphereSecond);
    }
}

}  // namespace Engine
