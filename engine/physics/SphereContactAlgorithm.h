#pragma once
// Internal to engine/physics: Bullet's contact algorithm for a sphere and a box or a capsule, in
// closed form. The two touch where the sphere's centre lies within the sphere's radius of the
// other shape: the nearest point of a box is its clamped point, that of a capsule lies its
// radius off its axis. Bullet's general convex algorithm (GJK) finds the same contact in
// thousands of instructions, and every bullet in flight meets walls or characters at each step.
// Boxes are exact here (GJK rounds their edges by the collision margin), as in the sweeps.
#include <btBulletCollisionCommon.h>

namespace Engine {

class SphereContactAlgorithm : public btActivatingCollisionAlgorithm {
public:
    SphereContactAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                           const btCollisionObjectWrapper* body1, bool sphereSecond);
    ~SphereContactAlgorithm() override;

    /// One contact point, the pair's nearest points, while they are within the contact threshold.
    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (manifold_) manifolds.push_back(manifold_);
    }

    /// Registers the algorithm for spheres with boxes and capsules, in both orders.
    static void Register(btCollisionDispatcher& dispatcher);

private:
    btPersistentManifold* manifold_ = nullptr;
    bool sphereSecond_;  ///< body1 is the sphere
};

}  // namespace Engine
