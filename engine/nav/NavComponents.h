#pragma once
// Scene-file loader of the navigation agent. Fields (all optional):
//   NavMeshAgent  "speed" (>= 0), "stoppingDistance" (>= 0), "angularSpeed" (>= 0), "updateRotation"
namespace Engine {

/// Registers the loaders with ComponentFactory; safe to call more than once.
void RegisterNavComponents();

}  // namespace Engine
