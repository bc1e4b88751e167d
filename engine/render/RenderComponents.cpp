/*
 * Turns the JSON entries of a scene file into render components. RegisterRenderComponents ties
 * each type name to a loader, which adds its component to the object and then fills the fields
 * from the JSON. Most fields pass their present value as the fallback, so a missing key keeps the
 * component's own default. Values the loaders reject raise SceneFileError.
 */
#include "engine/render/RenderComponents.h"

#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OrientationPose.h"

namespace Engine {

namespace {

void LoadCamera(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    auto& cam = obj.AddComponent<Camera>();
    cam.fieldOfView = ReadFloat(j, "fieldOfView", cam.fieldOfView);
    cam.nearClipPlane = ReadFloat(j, "near", cam.nearClipPlane);
    cam.farClipPlane = ReadFloat(j, "far", cam.farClipPlane);
    // A missing mask reads as -1, which converts to 0xFFFFFFFF: all 32 bits set, so every layer is
    // drawn.
    cam.cullingMask = static_cast<uint32_t>(ReadInt(j, "cullingMask", -1));
    cam.backgroundColor = ReadColor(j, "background", cam.backgroundColor);
    // A loaded camera is a main camera unless the file says otherwise.
    cam.isMainCamera = ReadBool(j, "main", true);
}

// Both names are resolved before the component is added, so an unknown mesh or pattern throws
// while the object is still without a renderer.
void LoadMeshRenderer(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    const std::string meshName = ReadString(j, "mesh", "box");
    const auto type = PrimitiveFromName(meshName);
    if (!type) throw SceneFileError("unknown mesh \"" + meshName + "\"");
    const std::string patternName = ReadString(j, "pattern", "none");
    const auto pattern = PatternFromName(patternName);
    if (!pattern) throw SceneFileError("unknown pattern \"" + patternName + "\"");
    auto& r = obj.AddComponent<MeshRenderer>();
    // The mesh is the shared primitive, not a copy of its own.
    r.mesh = Mesh::Primitive(*type);
    r.castShadows = ReadBool(j, "castShadows", r.castShadows);
    // Each loaded renderer gets a material of its own, named after the object unless the file
    // names one. An equal name in two entries does not make them share it.
    r.material = Material::Create(ReadString(j, "material", obj.name()), ReadColor(j, "color", glm::vec4(0.8f, 0.8f, 0.8f, 1)));
    Material& m = *r.material;
    m.pattern = *pattern;
    m.patternColor = ReadColor(j, "patternColor", m.patternColor);
    m.patternScale = ReadFloat(j, "patternScale", m.patternScale);
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(m.patternScale > 0)) throw SceneFileError("field \"patternScale\" must be above 0");
    m.unlit = ReadBool(j, "unlit", m.unlit);
}

void LoadEnvironment(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    auto& e = obj.AddComponent<Environment>();
    e.zenithColor = ReadColor(j, "zenith", e.zenithColor);
    e.horizonColor = ReadColor(j, "horizon", e.horizonColor);
    e.ambientSky = ReadColor(j, "ambientSky", e.ambientSky);
    e.ambientGround = ReadColor(j, "ambientGround", e.ambientGround);
    e.sunGlow = ReadNonNegativeFloat(j, "sunGlow", e.sunGlow);
    e.fogStart = ReadNonNegativeFloat(j, "fogStart", e.fogStart);
    e.fogEnd = ReadNonNegativeFloat(j, "fogEnd", e.fogEnd);
    e.fogMax = ReadNonNegativeFloat(j, "fogMax", e.fogMax);
    e.shadows = ReadBool(j, "shadows", e.shadows);
    e.shadowDistance = ReadNonNegativeFloat(j, "shadowDistance", e.shadowDistance);
    e.occlusionHeight = ReadNonNegativeFloat(j, "occlusionHeight", e.occlusionHeight);
    e.occlusionStrength = ReadNonNegativeFloat(j, "occlusionStrength", e.occlusionStrength);
    // Both are fractions, so 1 is the most they may be; the check also covers defaults that the
    // file left alone.
    if (e.fogMax > 1 || e.occlusionStrength > 1) throw SceneFileError("fields \"fogMax\" and \"occlusionStrength\" must be at most 1");
    // A distance of 0 is accepted as long as shadows are off.
    if (e.shadows && !(e.shadowDistance > 0)) throw SceneFileError("field \"shadowDistance\" must be above 0 with shadows");
}

void LoadLight(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    auto& light = obj.AddComponent<Light>();
    light.color = ReadColor(j, "color", light.color);
    light.intensity = ReadFloat(j, "intensity", light.intensity);
}

// {"type": "OrientationPose", "portraitPosition": [x, y, z], "portraitRotation": [pitch, yaw, roll],
//  "sway": [pitch, yaw, roll], "swayPeriod": seconds}
void LoadOrientationPose(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    auto& pose = obj.AddComponent<OrientationPose>();
    // The fallback is the object's current local position, so its transform has to be set before
    // this loader runs. A file that gives only a rotation then turns the object in portrait
    // without moving it.
    pose.portraitPosition = ReadVec3(j, "portraitPosition", obj.transform().localPosition());
    // A missing rotation takes the current quaternion as it is, with no detour through angles; the
    // zero vector passed to ReadVec3 is not the fallback for a missing key.
    pose.portraitRotation = j.contains("portraitRotation") ? QuatFromEuler(ReadVec3(j, "portraitRotation", Vec3(0)))
                                                           : obj.transform().localRotation();
    pose.sway = ReadVec3(j, "sway", pose.sway);
    pose.swayPeriod = ReadNonNegativeFloat(j, "swayPeriod", pose.swayPeriod);
}

}  // namespace

// Has to run before a scene that uses these type names is loaded. The strings are part of the
// scene format, so renaming one breaks existing files.
void RegisterRenderComponents() {
    ComponentFactory::Register("Camera", LoadCamera);
    ComponentFactory::Register("MeshRenderer", LoadMeshRenderer);
    ComponentFactory::Register("Light", LoadLight);
    ComponentFactory::Register("Environment", LoadEnvironment);
    ComponentFactory::Register("OrientationPose", LoadOrientationPose);
}

}  // namespace Engine
