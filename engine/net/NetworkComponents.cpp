/*
 * Teaches the scene loader to attach the two networking components to an object from its JSON
 * entry. RegisterNetworkComponents must run before a scene that names them is loaded.
 */
#include "engine/net/NetworkComponents.h"

#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkTransform.h"

namespace Engine {

namespace {

void LoadNetworkTransform(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    // A default-constructed component supplies the fallback values, so they are stated in one
    // place.
    NetworkTransform defaults;
    const float sendRate = ReadFloat(j, "sendRate", defaults.sendRate);
    // Written as a negated test so that NaN is refused too.
    if (!(sendRate > 0)) throw SceneFileError("field \"sendRate\" must be a number > 0");
    const float position = ReadNonNegativeFloat(j, "positionThreshold", defaults.positionThreshold);
    const float rotation = ReadNonNegativeFloat(j, "rotationThreshold", defaults.rotationThreshold);
    const bool interpolate = ReadBool(j, "interpolate", defaults.interpolate);
    // Added only after the fields are read, so a refused sendRate leaves no half-configured
    // component on the object.
    auto& t = obj.AddComponent<NetworkTransform>();
    t.sendRate = sendRate;
    t.positionThreshold = position;
    t.rotationThreshold = rotation;
    t.interpolate = interpolate;
}

}  // namespace

void RegisterNetworkComponents() {
    ComponentFactory::Register("NetworkObject", [](SceneObject& obj, const nlohmann::json&, SceneLoadContext&) {
        obj.AddComponent<NetworkObject>();
    });
    ComponentFactory::Register("NetworkTransform", LoadNetworkTransform);
}

}  // namespace Engine
