#pragma once
// Scene-file loaders of the render module:
//   { "type": "Camera", "fieldOfView": 60, "near": 0.3, "far": 1000, "cullingMask": -1,
//     "background": "#2E3D52", "main": true }
//   { "type": "MeshRenderer", "mesh": "box|sphere|capsule|cylinder|plane|quad",
//     "material": "Red", "color": "#FF0000" }
//   { "type": "Light", "color": "#FFF8E6", "intensity": 1 }
namespace Engine {

void RegisterRenderComponents();

}  // namespace Engine
