#pragma once
// Walks its object along paths of the device's navigation mesh, in Update, at `speed`.
// A destination is planned at the agent's next Update (until then the path is pending), so
// several requests in one frame cost one search. The agent stops once it is within
// `stoppingDistance` of the end of its path. Anyone else moving the object (a teleport, the
// network) makes the agent plan again from where the object now is.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavPath.h"

namespace Engine {

class NavMeshAgent : public Component {
public:
    float speed = 3.5f;             ///< [Units: world units/s] [Limit: >= 0]
    float stoppingDistance = 0.0f;  ///< [Units: world units] [Limit: >= 0]
    float angularSpeed = 360.0f;    ///< [Units: degrees/s] how fast it turns to face where it walks
    bool updateRotation = true;     ///< turn the object (yaw only) towards its walking direction
    /// Holds the agent where it is; the path is kept, and Resume walks on.
    bool isStopped = false;

    /// Plans a path to the point of the mesh nearest `target` (within 2 units sideways). False
    /// when the device has no navigation mesh.
    bool SetDestination(Vec3 target);
    /// Puts the object on the mesh point nearest `position` (within 2 units) and drops the path.
    /// False, and the object stays, when there is no mesh point that near.
    bool Warp(Vec3 position);
    void Stop() { isStopped = true; }
    void Resume() { isStopped = false; }
    void ResetPath();

    bool pathPending() const { return pending_; }
    bool hasPath() const { return !corners_.empty(); }
    PathStatus pathStatus() const { return status_; }
    std::optional<Vec3> destination() const { return destination_; }
    /// [Units: world units] along the rest of the path; the straight distance while pending,
    /// 0 with no path
    float remainingDistance() const;
    /// [Units: world units/s] of the last Update's movement
    Vec3 velocity() const { return velocity_; }

    void Update() override;

private:
    void Plan();
    void Walk(float dt);
    void Face(Vec3 direction, float dt);

    std::optional<Vec3> destination_;
    std::vector<Vec3> corners_;  ///< still ahead, next first
    PathStatus status_ = PathStatus::Failed;
    bool pending_ = false;
    Vec3 placed_{0};  ///< where the agent last put its object
    Vec3 velocity_{0};
};

}  // namespace Engine
