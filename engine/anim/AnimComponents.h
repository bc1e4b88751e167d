#pragma once
// Scene-file loader of the animation module:
//   { "type": "Animator", "states": [ { "name": "Armature_soldier|A_walk", "pose": "walk",
//       "length": 1, "loop": true, "layer": 0,
//       "next": "state played when a one-shot ends" } ], "play": "Armature_soldier|A_idle" }
namespace Engine {

void RegisterAnimComponents();

}  // namespace Engine
