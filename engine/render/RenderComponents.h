#pragma once
// Scene-file loaders of the render module:
//   { "type": "Camera", "fieldOfView": 60, "near": 0.3, "far": 1000, "cullingMask": -1,
//     "background": "#2E3D52", "main": true }
//   { "type": "MeshRenderer", "mesh": "box|sphere|capsule|cylinder|plane|quad",
//     "material": "Red", "color": "#FF0000", "castShadows": true, "unlit": false,
//     "pattern": "none|tiles|crate|stripes|panels|ribs|barrel|markings",
//     "patternColor": "#333333", "patternScale": 1 }
//   { "type": "Light", "color": "#FFF8E6", "intensity": 1 }
//   { "type": "Environment", "zenith": "#4573B3", "horizon": "#B8CCE0", "ambientSky": "#6B7589",
//     "ambientGround": "#423D38", "sunGlow": 0.35, "fogStart": 30, "fogEnd": 160, "fogMax": 0.45,
//     "shadows": true, "shadowDistance": 36, "occlusionHeight": 1.2, "occlusionStrength": 0.35 }
namespace Engine {

void RegisterRenderComponents();

}  // namespace Engine
