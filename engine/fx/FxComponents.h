#pragma once
// Scene-file loaders of the effects module:
//   { "type": "ParticleSystem", "duration": 1, "loop": false, "playOnAwake": true,
//     "lifetime": 1, "speed": 4, "size": 0.3, "color": "#FFAA33CC", "rate": 30, "burst": 0,
//     "maxParticles": 300, "gravity": 0, "radius": 0.1, "upwardsOnly": false, "seed": 0,
//     "speedVariation": 0, "sizeVariation": 0, "lifetimeVariation": 0, "drag": 0,
//     "endSize": 1, "endTint": [1, 1, 1], "whiteHot": 0, "fadeIn": 0,
//     "shape": "glow|puff|spark", "blend": "alpha|additive", "stretch": 0 }
//   { "type": "MotionStreak", "length": 1.2, "width": 0.2, "color": "#FFD966", "headSize": 0.5,
//     "blend": "alpha|additive" }
namespace Engine {

void RegisterFxComponents();

}  // namespace Engine
