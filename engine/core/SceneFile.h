#pragma once
// Scene files: JSON documents that place objects and their components.
//
//   { "settings": { ... free-form, read by the modules that need it ... },
//     "objects": [ { "name": "Floor", "active": true, "layer": 0,
//                    "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//                    "components": [ { "type": "BoxCollider", "size": [60, 1, 60] } ],
//                    "children": [ ... ] },
//                  { "name": "Spawner", "template": "PowerupHealth", "position": [3, 0, 4] },
//                  { "include": "prefabs/Hud.json" } ] }
//
// "rotation" holds Euler angles in degrees. A component's "type" names a loader registered with
// ComponentFactory; the other keys are that loader's fields. An object with "template" is an
// instance of that registered template. An "include" entry of "objects" is replaced, when the
// scene file is read, by the objects of that file (a path under the asset root), so several
// scenes share one set of objects (the HUD). Loaders that refer to other objects (by path, "A/B/C")
// resolve them through the context after every object exists and before any Awake runs.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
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

/// The object at the path in `key` (a scene object, or its component T), resolved once every
/// object of the file exists; an absent key leaves `out` unset. A path that names nothing, or an
/// object without T, is a SceneFileError of the loading step.
template <class T>
void ReadReference(const nlohmann::json& j, std::string_view key, SceneLoadContext& ctx, Handle<T>& out);
/// The same for an array of paths.
template <class T>
void ReadReferences(const nlohmann::json& j, std::string_view key, SceneLoadContext& ctx, std::vector<Handle<T>>& out);

// ---------------------------------------------------------------------------------------------

template <class T>
T* ResolveReference(SceneLoadContext& ctx, const std::string& path) {
    SceneObject* obj = ctx.Find(path);
    if (!obj) throw SceneFileError("\"" + path + "\" is not in the scene");
    if constexpr (std::is_same_v<T, SceneObject>) {
        return obj;
    } else {
        T* component = obj->GetComponent<T>();
        if (!component) throw SceneFileError("\"" + path + "\" does not have the component this field needs");
        return component;
    }
}

template <class T>
void ReadReference(const nlohmann::json& j, std::string_view key, SceneLoadContext& ctx, Handle<T>& out) {
    const std::string path = ReadString(j, key);
    if (path.empty()) return;
    ctx.Defer([&out, &ctx, path] { out = ResolveReference<T>(ctx, path); });
}

template <class T>
void ReadReferences(const nlohmann::json& j, std::string_view key, SceneLoadContext& ctx, std::vector<Handle<T>>& out) {
    auto it = j.find(std::string(key));
    if (it == j.end()) return;
    if (!it->is_array()) throw SceneFileError("field \"" + std::string(key) + "\" must be an array of paths");
    std::vector<std::string> paths;
    for (const auto& p : *it) {
        if (!p.is_string()) throw SceneFileError("field \"" + std::string(key) + "\" must be an array of paths");
        paths.push_back(p.get<std::string>());
    }
    ctx.Defer([&out, &ctx, paths] {
        out.clear();
        for (const auto& path : paths) out.push_back(ResolveReference<T>(ctx, path));
    });
}

}  // namespace Engine
