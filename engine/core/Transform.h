#pragma once
// Position, rotation and scale of a scene object relative to its parent, and the tree itself.
// World values are derived from the chain of parents on demand.
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace Engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

class SceneObject;

/// The identity rotation.
inline Quat QuatIdentity() { return Quat(1, 0, 0, 0); }
/// A rotation from Euler angles in degrees, applied z, then x, then y (yaw last).
Quat QuatFromEuler(Vec3 degrees);
/// Euler angles in degrees (each in [0, 360)) of a rotation, inverse of QuatFromEuler.
Vec3 EulerFromQuat(Quat rotation);
/// A pure yaw of `degrees` about +y, measured from +z towards +x.
Quat QuatFromYaw(float degrees);
/// A rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
Quat QuatLookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    SceneObject& gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    void SetLocalRotation(Quat q) { localRotation_ = glm::normalize(q); }
    void SetLocalScale(Vec3 s) { localScale_ = s; }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(Vec3 world);
    void SetRotation(Quat world);
    void SetPositionAndRotation(Vec3 world, Quat rotation);
    Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    /// Turns so that forward points at `target`, with `up` as the up hint.
    void LookAt(Vec3 target, Vec3 up = Vec3(0, 1, 0));

    glm::mat4 localToWorld() const;
    glm::mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    Transform* parent() const { return parent_; }
    /// Re-parents; with `worldPositionStays` the world pose is kept, otherwise the local one.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Transform* GetChild(size_t index) const { return children_.at(index); }
    bool IsChildOf(const Transform& ancestor) const;
    /// First descendant (depth first) with this name, or null.
    Transform* Find(std::string_view name) const;

private:
    friend class SceneObject;
    friend class Device;
    void DetachFromParent();
    /// At the origin, unturned and unscaled relative to its parent.
    bool IsIdentityLocally() const;

    SceneObject& owner_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace Engine
