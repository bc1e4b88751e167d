#pragma once
// Scene-file loader of the effects module:
//   { "type": "ParticleSystem", "duration": 1, "loop": false, "playOnAwake": true,
//     "lifetime": 1, "speed": 4, "size": 0.3, "color": "#FFAA33CC", "rate": 30, "burst": 0,
//     "maxParticles": 300, "gravity": 0, "radius": 0.1, "seed": 0 }
namespace Engine {

void RegisterFxComponents();

}  // namespace Engine
