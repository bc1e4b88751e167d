#pragma once
// Scene-file loaders of the physics components. Fields (all optional):
//   BoxCollider      "center" [x,y,z], "size" [x,y,z] (>= 0), "isTrigger", "enabled"
//   SphereCollider   "center", "radius" (>= 0), "isTrigger", "enabled"
//   CapsuleCollider  "center", "radius" (>= 0), "height" (>= 0), "isTrigger", "enabled"
//   Rigidbody        "isKinematic", "velocity" [x,y,z], "angularVelocity" [x,y,z] (rad/s)
namespace Engine {

/// Registers the loaders with ComponentFactory; safe to call more than once.
void RegisterPhysicsComponents();

}  // namespace Engine
