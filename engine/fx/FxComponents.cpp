#include "engine/fx/FxComponents.h"

#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/fx/ParticleSystem.h"

namespace Engine {

namespace {
void LoadParticles(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    auto& p = obj.AddComponent<ParticleSystem>();
    p.duration = ReadFloat(j, "duration", p.duration);
    p.loop = ReadBool(j, "loop", p.loop);
    p.playOnAwake = ReadBool(j, "playOnAwake", p.playOnAwake);
    p.startLifetime = ReadFloat(j, "lifetime", p.startLifetime);
    p.startSpeed = ReadFloat(j, "speed", p.startSpeed);
    p.startSize = ReadFloat(j, "size", p.startSize);
    p.startColor = ReadColor(j, "color", p.startColor);
    p.rateOverTime = ReadFloat(j, "rate", p.rateOverTime);
    p.burst = ReadInt(j, "burst", p.burst);
    p.maxParticles = ReadInt(j, "maxParticles", p.maxParticles);
    p.gravityModifier = ReadFloat(j, "gravity", p.gravityModifier);
    p.shapeRadius = ReadFloat(j, "radius", p.shapeRadius);
    const int seed = ReadInt(j, "seed", 0);
    if (seed < 0) throw SceneFileError("field \"seed\" must not be negative");
    p.randomSeed = static_cast<uint32_t>(seed);
}
}  // namespace

void RegisterFxComponents() { ComponentFactory::Register("ParticleSystem", LoadParticles); }

}  // namespace Engine
