#pragma once
// The collision world of a device: Bullet detects overlaps and answers queries; the integration
// of bodies is our own. Add it with `device.AddService<PhysicsWorld>()` before objects with
// colliders are created (colliders join the world when they are enabled).
//
// Each frame (phase 3) Step runs fixed steps of `fixedDeltaTime`; every fixed step
//   1. moves simulated bodies by their velocities (kinematic ones move only when asked),
//   2. reads every collider's pose from its object's Transform,
//   3. reports each overlap that began during that step: Component::OnTriggerEnter(other) on
//      every enabled component of both objects, the earlier collider's object first.
// A pair reports when at least one of the two is a trigger and at least one has a Rigidbody
// (two static colliders never report), their layers collide, and they belong to different
// objects and bodies (a flag carried as a child of a soldier is part of the soldier's body).
// It reports again only after the two have separated (or one was disabled) and meet anew.
// Bullets that should not end on each other need IgnoreLayerCollision on their layer.
// A trigger sphere on a simulated body that moves more than its diameter in one step is swept, so
// a fast bullet still reports a thin wall it passed through.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Device.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit.h"

namespace Engine {

class Collider;
class Rigidbody;

class PhysicsWorld : public DeviceService {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    /// The world of the current device; throws std::logic_error when it has none.
    static PhysicsWorld& Current();

    /// [Units: s] [Limit: > 0] length of one fixed step
    float fixedDeltaTime = 0.02f;
    /// [Limit: >= 1] most fixed steps per frame; a longer backlog is dropped (the game slows
    /// down rather than freezing on a stall)
    int maxSubSteps = 8;

    void Step(float dt) override;
    /// One fixed step, whatever the frame time (benchmarks, tests).
    void StepFixed();

    /// Layers that ignore each other neither report contacts nor block each other's moves.
    /// [Limit: 0..31 each]; queries are governed by their masks alone.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // ---- queries: colliders of inactive objects and disabled colliders are never found ----
    // Queries see poses as of the frame's physics step, or as of the frame's first query when no
    // step ran in it. Requested moves and newly enabled colliders are seen at once.

    /// Reads every collider's pose now (after teleporting objects that a query must see at once).
    void SyncTransforms();

    /// Colliders on `mask` layers overlapping the sphere, nearest centre first (distance from
    /// `center` to each collider's world centre), equal distances in order of creation.
    /// @param radius  [Units: world units] [Limit: >= 0]
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius, LayerMask mask = LayerMask::All(),
                                         QueryTriggers triggers = QueryTriggers::Collide) const;
    /// Sweeps a sphere from `origin` along `direction` and reports the first hit. A sphere that
    /// starts inside a collider and moves further in reports it at distance 0; one moving out
    /// does not.
    /// @param radius       [Units: world units] [Limit: > 0]
    /// @param direction    need not be unit length [Limit: non-zero]
    /// @param maxDistance  [Units: world units] [Limit: > 0]
    std::optional<RaycastHit> SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                         LayerMask mask = LayerMask::All(),
                                         QueryTriggers triggers = QueryTriggers::Collide) const;
    /// The first collider on the segment from `from` to `to`. Colliders that contain the start
    /// point are not reported (a line test from inside a character skips that character).
    std::optional<RaycastHit> Linecast(Vec3 from, Vec3 to, LayerMask mask = LayerMask::All(),
                                       QueryTriggers triggers = QueryTriggers::Collide) const;
    /// As Linecast, along `direction` up to `maxDistance` [Units: world units] [Limit: > 0].
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                      LayerMask mask = LayerMask::All(),
                                      QueryTriggers triggers = QueryTriggers::Collide) const;

    // ---- used by colliders and bodies ----
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    /// Moves a body towards `target`, sliding along solid colliders (Rigidbody::MovePosition).
    void MoveBody(Rigidbody& body, Vec3 target);
    size_t colliderCount() const;

    void OnSceneLoading(Scene& scene) override;
    void OnObjectDestroyed(SceneObject& object) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
