/*
 * Fills particle systems and motion streaks from their JSON entries in a scene file.
 * RegisterFxComponents ties each type name to a loader, which adds the component to the object and
 * then overwrites its fields. Each field's current value is handed over as the fallback, so the
 * defaults live in the component classes, apart from the seed, whose fallback is 0 here. Unknown
 * names and out-of-range fractions raise SceneFileError.
 */
#include "engine/fx/FxComponents.h"

#include <string>

#include <glm/common.hpp>

#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/fx/MotionStreak.h"
#include "engine/fx/ParticleSystem.h"

namespace Engine {

namespace {
// Tests the upper bound here and leaves the lower one to ReadNonNegativeFloat.
float ReadFraction(const nlohmann::json& j, std::string_view key, float fallback) {
    const float v = ReadNonNegativeFloat(j, key, fallback);
    if (v > 1) throw SceneFileError("field \"" + std::string(key) + "\" must be between 0 and 1");
    return v;
}

BillboardShape ReadShape(const nlohmann::json& j, BillboardShape fallback) {
    // The empty default stands for a missing field, so an absent shape and an empty one both keep
    // the fallback, while a misspelt name is an error.
    const std::string name = ReadString(j, "shape", "");
    if (name.empty()) return fallback;
    if (name == "glow") return BillboardShape::Glow;
    if (name == "puff") return BillboardShape::Puff;
    if (name == "spark") return BillboardShape::Spark;
    throw SceneFileError("unknown shape \"" + name + "\" (glow, puff or spark)");
}

BillboardBlend ReadBlend(const nlohmann::json& j, BillboardBlend fallback) {
    const std::string name = ReadString(j, "blend", "");
    if (name.empty()) return fallback;
    if (name == "alpha") return BillboardBlend::Alpha;
    if (name == "additive") return BillboardBlend::Additive;
    throw SceneFileError("unknown blend \"" + name + "\" (alpha or additive)");
}

void LoadLooks(ParticleSystem& p, const nlohmann::json& j) {
    p.upwardsOnly = ReadBool(j, "upwardsOnly", p.upwardsOnly);
    // Emit multiplies by 1 minus variation times a random fraction, so a variation above 1 could
    // turn a speed or size negative.
    p.speedVariation = ReadFraction(j, "speedVariation", p.speedVariation);
    p.sizeVariation = ReadFraction(j, "sizeVariation", p.sizeVariation);
    p.lifetimeVariation = ReadFraction(j, "lifetimeVariation", p.lifetimeVariation);
    p.drag = ReadNonNegativeFloat(j, "drag", p.drag);
    p.endSizeScale = ReadNonNegativeFloat(j, "endSize", p.endSizeScale);
    // Negative parts are raised to 0 rather than refused. There is no upper limit, so a part above
    // 1 brightens the colour with age.
    p.endTint = glm::max(ReadVec3(j, "endTint", p.endTint), Vec3(0));
    p.whiteHot = ReadFraction(j, "whiteHot", p.whiteHot);
    p.fadeIn = ReadFraction(j, "fadeIn", p.fadeIn);
    p.shape = ReadShape(j, p.shape);
    p.blend = ReadBlend(j, p.blend);
    p.stretch = ReadNonNegativeFloat(j, "stretch", p.stretch);
}

void LoadParticles(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    auto& p = obj.AddComponent<ParticleSystem>();
    // Duration, lifetime and the counts are not range-checked here. Emit does nothing for a count
    // below 1 and raises a lifetime to at least 0.001 s.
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
    LoadLooks(p, j);
    const int seed = ReadInt(j, "seed", 0);
    // The cast below would wrap -1 to 4294967295, so negatives are refused. A seed of 0 asks for a
    // new seed at each Play.
    if (seed < 0) throw SceneFileError("field \"seed\" must not be negative");
    p.randomSeed = static_cast<uint32_t>(seed);
}

// A streak takes a blend but no shape, since its drawing code fixes the sprites to Spark and Glow.
void LoadStreak(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    auto& s = obj.AddComponent<MotionStreak>();
    s.length = ReadNonNegativeFloat(j, "length", s.length);
    s.width = ReadNonNegativeFloat(j, "width", s.width);
    s.color = ReadColor(j, "color", s.color);
    s.headSize = ReadNonNegativeFloat(j, "headSize", s.headSize);
    s.blend = ReadBlend(j, s.blend);
}
}  // namespace

void RegisterFxComponents() {
    ComponentFactory::Register("ParticleSystem", LoadParticles);
    ComponentFactory::Register("MotionStreak", LoadStreak);
}

}  // namespace Engine
