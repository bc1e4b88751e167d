#pragma once
// Scene-file loaders of the networking components. Fields (all optional):
//   NetworkObject     (none: a placed object is matched on every device by its scene id)
//   NetworkTransform  "sendRate" (> 0, states per second), "positionThreshold" (>= 0, world units),
//                     "rotationThreshold" (>= 0, degrees), "interpolate"
namespace Engine {

/// Registers the loaders with ComponentFactory; safe to call more than once.
void RegisterNetworkComponents();

}  // namespace Engine
