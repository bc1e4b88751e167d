/*
 * Converts between Euler angles, look directions and quaternions, and derives world poses from a
 * tree of local ones. World values are not cached: a read climbs the parent chain, so moving a
 * parent shows in its descendants at their next read. The world setters go the other way, undoing
 * the parent's pose and storing the remainder. SetParent keeps parent_ and the parent's children_
 * list in step.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/SceneObject.h"

namespace Engine {

namespace {
// fmod keeps the sign, so -90 stays -90 and becomes 270. A tiny negative plus 360 can round to 360
// itself, which the last test takes back to 0.
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    return d;
}
}  // namespace

Quat QuatFromEuler(Vec3 degrees) {
    const Vec3 r = glm::radians(degrees);
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

Vec3 EulerFromQuat(Quat q) {
    q = glm::normalize(q);
    // inverse of y * x * z: pitch from the forward vector's height, yaw from its ground direction
    const glm::mat3 m = glm::mat3_cast(q);
    // The third column is the turned forward vector; a pitch of +30 tips it down to y = -0.5,
    // hence the minus. Rounding can pass 1, where asin would give NaN.
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x, y, z;
    if (std::abs(sinX) < 0.99999f) {
        x = std::asin(sinX);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // looking straight up or down: roll folds into yaw
        x = std::asin(sinX);
        // With roll taken as 0 the right vector is (cos yaw, 0, -sin yaw), which still gives the
        // yaw when forward has no ground direction.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quat QuatFromYaw(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0, 1, 0)); }

Quat QuatLookRotation(Vec3 forward, Vec3 up) {
    // The limit is on the squared length, so directions shorter than 1e-6 count as none;
    // normalizing zero would divide by zero.
    if (glm::dot(forward, forward) < 1e-12f) return QuatIdentity();
    const Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-12f) r = glm::cross(Vec3(1, 0, 0), f);  // up parallel to forward
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

bool Transform::IsIdentityLocally() const {
    return localPosition_ == Vec3(0) && localRotation_ == Quat(1, 0, 0, 0) && localScale_ == Vec3(1);
}

glm::mat4 Transform::localToWorld() const {
    // grouping objects (a pool, a folder of walls) sit at the origin: they add nothing
    if (IsIdentityLocally()) return parent_ ? parent_->localToWorld() : glm::mat4(1);
    // Scale acts first, then rotation, then translation: (1,0,0) under scale 2, yaw 90 and
    // position (5,0,0) lands at (5,0,-2).
    glm::mat4 local = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1), localScale_);
    return parent_ ? parent_->localToWorld() * local : local;
}

Vec3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Transform::SetPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(Quat world) {
    world = glm::normalize(world);
    // World rotation is parent times local, so the parent is undone from the left: world yaw 120
    // under a parent at yaw 90 stores 30.
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
}

void Transform::SetPositionAndRotation(Vec3 world, Quat rotation) {
    SetPosition(world);
    SetRotation(rotation);
}

void Transform::LookAt(Vec3 target, Vec3 up) {
    const Vec3 dir = target - position();
    // A target at the object's own position gives no direction; the present rotation stays instead
    // of snapping to identity.
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(QuatLookRotation(dir, up));
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    if (IsIdentityLocally()) return parent_ ? parent_->TransformPoint(local) : local;
    return Vec3(localToWorld() * glm::vec4(local, 1));
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    if (IsIdentityLocally()) return parent_ ? parent_->InverseTransformPoint(world) : world;
    return Vec3(worldToLocal() * glm::vec4(world, 1));
}

// The walk starts at this transform, so it counts as its own child; SetParent relies on that to
// refuse parenting to itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

Transform* Transform::Find(std::string_view name) const {
    for (Transform* child : children_) {
        if (child->owner_.name() == name) return child;
        if (Transform* found = child->Find(name)) return found;
    }
    return nullptr;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // The restamp reaches the old parent through parent_, so parent_ is cleared after it.
    parent_->owner_.RestampStructure();
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(*this)) return;  // a cycle would orphan the whole branch
    // The world pose must be read before the links change, because it is computed through the old
    // parent.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    DetachFromParent();
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        parent_->owner_.RestampStructure();
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vec3 parentScale = parent_ ? parent_->lossyScale() : Vec3(1);
        // A world scale of 2 under a parent scale of 4 stores 0.5. An axis where the parent scale
        // is 0 keeps the world value, avoiding a division by zero.
        localScale_ = Vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                           parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                           parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z);
    }
    owner_.OnParentChanged();
}

}  // namespace Engine
