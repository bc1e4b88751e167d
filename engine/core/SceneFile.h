#pragma once
// Scene files: JSON documents that place objects and their components.
//
//   { "settings": { ... free-form, read by the modules that need it ... },
//     "objects": [ { "name": "Floor", "active": true, "layer": 0,
//                    "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//                    "components": [ { "type": "BoxCollider", "size": [60, 1, 60] } ],
//                    "children": [ ... ] },
//                  { "name": "Spawner", "template": "PowerupHealth", "position": [3, 0, 4] } ] }
//
// "rotation" holds Euler angles in degrees. A component's "type" names a loader registered with
// ComponentFactory; the other keys are that loader's fields. An object with "template" is an
// instance of that registered template. Loaders that refer to other objects (by path, "A/B/C")
// resolve them through the context after every object exists and before any Awake runs.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Transform.h"

namespace Engine {

class Device;
class SceneObject;
class Template;

/// A field of a scene file that is missing or of the wrong form.
class SceneFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SceneLoadContext {
public:
    explicit SceneLoadContext(Device& device) : device_(device) {}
    Device& device() const { return device_; }
    /// The object at a slash-separated path of names from a root of the scene being loaded.
    SceneObject* Find(std::string_view path) const;
    /// Runs `fn` once every object of the file exists (still before Awake).
    void Defer(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }

    std::vector<SceneObject*> roots;
    std::vector<std::function<void()>> deferred_;

private:
    Device& device_;
};

using ComponentLoader = std::function<void(SceneObject&, const nlohmann::json&, SceneLoadContext&)>;

/// Process-wide table of component loaders by type name.
class ComponentFactory {
public:
    static void Register(const std::string& type, ComponentLoader loader);
    static const ComponentLoader* Find(std::string_view type);
};

/// Builds the objects of a scene document into the device's active scene. Errors in one object or
/// component are logged and skip only that part. Returns the roots it created.
std::vector<SceneObject*> BuildSceneObjects(Device& device, const nlohmann::json& document, std::string_view sceneName);

// Field readers used by loaders; each throws SceneFileError naming the key. Numbers must be
// finite once narrowed to float.
float ReadFloat(const nlohmann::json& j, std::string_view key, float fallback);
float ReadNonNegativeFloat(const nlohmann::json& j, std::string_view key, float fallback);
int ReadInt(const nlohmann::json& j, std::string_view key, int fallback);
bool ReadBool(const nlohmann::json& j, std::string_view key, bool fallback);
std::string ReadString(const nlohmann::json& j, std::string_view key, std::string fallback = {});
Vec3 ReadVec3(const nlohmann::json& j, std::string_view key, Vec3 fallback);
Vec2 ReadVec2(const nlohmann::json& j, std::string_view key, Vec2 fallback);
/// An array of names of registered templates (empty when absent); `kind` names them in errors.
std::vector<const Template*> ReadTemplates(const nlohmann::json& j, std::string_view key, std::string_view kind);
/// A colour as "#RRGGBB" or "#RRGGBBAA" (alpha 1 when absent), or an array of 3 or 4 floats.
glm::vec4 ReadColor(const nlohmann::json& j, std::string_view key, glm::vec4 fallback);

}  // namespace Engine
