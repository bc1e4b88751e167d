/*
 * Moves an object along a planned path, one Update at a time. SetDestination only records the
 * target; the next Update calls Plan to fetch the corners, and Walk then consumes them from the
 * front as they are reached. placed_ remembers where the agent last put the object, and a
 * difference from the actual position triggers a new plan. Face turns the object towards the
 * movement just made.
 */
#include "engine/nav/NavMeshAgent.h"

#include <cmath>

#include "engine/core/Device.h"
#include "engine/nav/NavMesh.h"

namespace Engine {

namespace {
// Farther than this from where the agent left it, the object was moved by someone else.
constexpr float kMovedByOthers = 0.01f;
constexpr float kSnapDistance = 2.0f;
// Arrival tolerance: the last step ends exactly at the stopping distance, give or take rounding.
constexpr float kArrived = 1e-3f;
}  // namespace

bool NavMeshAgent::SetDestination(Vec3 target) {
    if (!device().FindService<NavMesh>() || !std::isfinite(target.x) || !std::isfinite(target.y) ||
        !std::isfinite(target.z))
        return false;
    // True means only that the request was taken. Whether the target can be reached shows in
    // pathStatus once the next Update has planned.
    destination_ = target;
    pending_ = true;
    return true;
}

bool NavMeshAgent::Warp(Vec3 position) {
    auto* nav = device().FindService<NavMesh>();
    const auto onMesh = nav ? nav->SamplePosition(position, kSnapDistance) : std::nullopt;
    if (!onMesh) return false;
    transform().SetPosition(*onMesh);
    // Recorded as the agent's own move, so it is not mistaken for someone else's.
    placed_ = *onMesh;
    ResetPath();
    return true;
}

void NavMeshAgent::ResetPath() {
    corners_.clear();
    destination_.reset();
    pending_ = false;
    status_ = PathStatus::Failed;
    velocity_ = Vec3(0);
}

float NavMeshAgent::remainingDistance() const {
    const Vec3 here = transform().position();
    // While pending, corners_ may still belong to the previous destination, so they are not
    // measured.
    if (pending_ && destination_) return glm::length(*destination_ - here);
    if (corners_.empty()) return 0;
    float total = glm::length(corners_.front() - here);
    for (size_t i = 1; i < corners_.size(); ++i) total += glm::length(corners_[i] - corners_[i - 1]);
    return total;
}

void NavMeshAgent::Plan() {
    pending_ = false;
    corners_.clear();
    auto* nav = device().FindService<NavMesh>();
    if (!nav || !destination_) {
        status_ = PathStatus::Failed;
        return;
    }
    NavPath path = nav->CalculatePath(transform().position(), *destination_);
    status_ = path.status;
    // The first corner is the start point snapped to the mesh; walking to it would pull the agent
    // back before it sets off.
    if (path.corners.size() > 1) corners_.assign(path.corners.begin() + 1, path.corners.end());
    // Without this, an object moved from outside would still differ from placed_ and be planned
    // again on every Update.
    placed_ = transform().position();
}

void NavMeshAgent::Update() {
    const float dt = device().time.deltaTime;
    if (!pending_ && !corners_.empty() && glm::length(transform().position() - placed_) > kMovedByOthers)
        pending_ = true;
    // Comes before the isStopped test, so a held agent still gets its path and status.
    if (pending_) Plan();
    // Reset first, so each early return below reports an agent standing still.
    velocity_ = Vec3(0);
    if (isStopped || corners_.empty() || !(dt > 0)) return;
    if (remainingDistance() <= stoppingDistance + kArrived) {
        // Arrival drops only the corners; destination_ and status_ keep their values.
        corners_.clear();
        return;
    }
    Walk(dt);
}

void NavMeshAgent::Walk(float dt) {
    const Vec3 start = transform().position();
    Vec3 here = start;
    // never walk past the stopping point: the last stretch ends stoppingDistance short of the end
    float budget = std::min(std::max(speed, 0.0f) * dt, remainingDistance() - stoppingDistance);
    // One step can pass several corners: at speed 3.5 and dt 0.1 the budget is 0.35, so a corner
    // 0.2 ahead is taken and 0.15 is left for the next stretch.
    while (budget > 0 && !corners_.empty()) {
        const Vec3 to = corners_.front() - here;
        const float len = glm::length(to);
        if (len <= budget) {
            here = corners_.front();
            budget -= len;
            corners_.erase(corners_.begin());
        } else {
            here += to * (budget / len);
            budget = 0;
        }
    }
    transform().SetPosition(here);
    placed_ = here;
    // Net displacement over time, so a step around a corner reports less than speed.
    velocity_ = (here - start) / dt;
    if (updateRotation) Face(here - start, dt);
}

void NavMeshAgent::Face(Vec3 direction, float dt) {
    direction.y = 0;
    // A purely vertical or tiny move has no heading, and normalizing it would divide by nearly
    // zero.
    if (glm::dot(direction, direction) < 1e-10f) return;
    const Quat want = QuatLookRotation(glm::normalize(direction));
    const Quat have = transform().rotation();
    // q and -q are the same rotation, so abs picks the shorter turn; min keeps rounding from
    // pushing acos out of its domain.
    const float angle = glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(have, want)))));
    const float step = angularSpeed * dt;
    // At 360 degrees/s and dt 0.02 the step is 7.2 degrees; with 90 to go, slerp covers 0.08 of
    // the turn.
    transform().SetRotation(angle <= step || angle < 1e-3f ? want : glm::slerp(have, want, step / angle));
}

}  // namespace Engine
