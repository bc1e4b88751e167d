#include "engine/render/RenderComponents.h"

#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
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
    cam.cullingMask = static_cast<uint32_t>(ReadInt(j, "cullingMask", -1));
    cam.backgroundColor = ReadColor(j, "background", cam.backgroundColor);
    cam.isMainCamera = ReadBool(j, "main", true);
}

void LoadMeshRenderer(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    const std::string meshName = ReadString(j, "mesh", "box");
    const auto type = PrimitiveFromName(meshName);
    if (!type) throw SceneFileError("unknown mesh \"" + meshName + "\"");
    auto& r = obj.AddComponent<MeshRenderer>();
    r.mesh = Mesh::Primitive(*type);
    r.material = Material::Create(ReadString(j, "material", obj.name()), ReadColor(j, "color", glm::vec4(0.8f, 0.8f, 0.8f, 1)));
}

void LoadLight(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    auto& light = obj.AddComponent<Light>();
    light.color = ReadColor(j, "color", light.color);
    light.intensity = ReadFloat(j, "intensity", light.intensity);
}

// {"type": "OrientationPose", "portraitPosition": [x, y, z], "portraitRotation": [pitch, yaw, roll]}
void LoadOrientationPose(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    auto& pose = obj.AddComponent<OrientationPose>();
    pose.portraitPosition = ReadVec3(j, "portraitPosition", obj.transform().localPosition());
    pose.portraitRotation = j.contains("portraitRotation") ? QuatFromEuler(ReadVec3(j, "portraitRotation", Vec3(0)))
                                                           : obj.transform().localRotation();
}

}  // namespace

void RegisterRenderComponents() {
    ComponentFactory::Register("Camera", LoadCamera);
    ComponentFactory::Register("MeshRenderer", LoadMeshRenderer);
    ComponentFactory::Register("Light", LoadLight);
    ComponentFactory::Register("OrientationPose", LoadOrientationPose);
}

}  // namespace Engine
