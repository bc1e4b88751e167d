/*
 * Turns a parsed scene document into live objects. BuildSceneObjects walks the root entries,
 * BuildObject creates each object and recurses into its children, and BuildComponents hands each
 * component entry to the loader registered for its type. Loaders use the Read functions, which
 * return the fallback for an absent key and throw for a malformed one; the exception is caught and
 * logged further up so that loading can go on. Work that needs other objects is deferred until the
 * whole tree has been built, still inside the construction bracket.
 */
#include "engine/core/SceneFile.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"

namespace Engine {

namespace {
struct LoaderTable {
    std::mutex mutex;
    std::unordered_map<std::string, ComponentLoader> loaders;
};
// A function-local static is built on first use, so loaders can be registered from static
// initialisers in other source files, whatever their order.
LoaderTable& loaderTable() {
    static LoaderTable t;
    return t;
}

// The pointer refers into `j` and is valid only while `j` is unchanged. A key whose value is JSON
// null counts as present, so the readers reject it and do not use the fallback.
const nlohmann::json* Field(const nlohmann::json& j, std::string_view key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(std::string(key));
    return it == j.end() ? nullptr : &*it;
}

[[noreturn]] void Fail(std::string_view key, std::string_view expected) {
    throw SceneFileError("field \"" + std::string(key) + "\" must be " + std::string(expected));
}

// Narrowing a double that does not fit a float is undefined, so the range is checked first.
float Finite(const nlohmann::json& number, std::string_view key, std::string_view expected) {
    const double v = number.get<double>();
    // For example 1e39 is a valid double but lies above the largest float, about 3.4e38, and is
    // refused.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) Fail(key, expected);
    return static_cast<float>(v);
}

float ComponentAt(const nlohmann::json& a, size_t i, std::string_view key) {
    if (!a[i].is_number()) Fail(key, "an array of numbers");
    return Finite(a[i], key, "an array of finite numbers");
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

void ComponentFactory::Register(const std::string& type, ComponentLoader loader) {
    auto& t = loaderTable();
    std::lock_guard lock(t.mutex);
    t.loaders[type] = std::move(loader);
}

const ComponentLoader* ComponentFactory::Find(std::string_view type) {
    auto& t = loaderTable();
    std::lock_guard lock(t.mutex);
    auto it = t.loaders.find(std::string(type));
    // The pointer is used after the lock is released. An unordered_map keeps element addresses
    // when it rehashes, but registering the same type again overwrites the loader behind the
    // pointer.
    return it == t.loaders.end() ? nullptr : &it->second;
}

float ReadFloat(const nlohmann::json& j, std::string_view key, float fallback) {
    const auto* f = Field(j, key);
    if (!f) return fallback;
    if (!f->is_number()) Fail(key, "a number");
    return Finite(*f, key, "a finite number");
}

// The check also covers the fallback, so a negative fallback throws even when the key is absent.
float ReadNonNegativeFloat(const nlohmann::json& j, std::string_view key, float fallback) {
    const float v = ReadFloat(j, key, fallback);
    if (v < 0) Fail(key, "a number >= 0");
    return v;
}

int ReadInt(const nlohmann::json& j, std::string_view key, int fallback) {
    const auto* f = Field(j, key);
    if (!f) return fallback;
    // A number written as 2.0 is stored as floating point and is rejected here. 3000000000 passes
    // this test but fails the 32-bit range check below.
    if (!f->is_number_integer()) Fail(key, "an integer");
    const auto v = f->get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) Fail(key, "a 32-bit integer");
    return static_cast<int>(v);
}

bool ReadBool(const nlohmann::json& j, std::string_view key, bool fallback) {
    const auto* f = Field(j, key);
    if (!f) return fallback;
    if (!f->is_boolean()) Fail(key, "true or false");
    return f->get<bool>();
}

std::string ReadString(const nlohmann::json& j, std::string_view key, std::string fallback) {
    const auto* f = Field(j, key);
    if (!f) return fallback;
    if (!f->is_string()) Fail(key, "a text");
    return f->get<std::string>();
}

std::vector<const Template*> ReadTemplates(const nlohmann::json& j, std::string_view key, std::string_view kind) {
    std::vector<const Template*> templates;
    const auto* f = Field(j, key);
    if (!f) return templates;
    if (!f->is_array()) Fail(key, "an array of names");
    for (const auto& name : *f) {
        // An entry that is not a string takes the same error path as an unknown name. One bad
        // entry fails the whole list, so callers get no partial result.
        const Template* t = name.is_string() ? TemplateRegistry::Find(name.get<std::string>()) : nullptr;
        if (!t) throw SceneFileError("unknown " + std::string(kind) + " template " + name.dump());
        templates.push_back(t);
    }
    return templates;
}

Vec3 ReadVec3(const nlohmann::json& j, std::string_view key, Vec3 fallback) {
    const auto* f = Field(j, key);
    if (!f) return fallback;
    if (!f->is_array() || f->size() != 3) Fail(key, "an array of 3 numbers");
    return {ComponentAt(*f, 0, key), ComponentAt(*f, 1, key), ComponentAt(*f, 2, key)};
}

Vec2 ReadVec2(const nlohmann::json& j, std::string_view key, Vec2 fallback) {
    const auto* f = Field(j, key);
    if (!f) return fallback;
    if (!f->is_array() || f->size() != 2) Fail(key, "an array of 2 numbers");
    return {ComponentAt(*f, 0, key), ComponentAt(*f, 1, key)};
}

glm::vec4 ReadColor(const nlohmann::json& j, std::string_view key, glm::vec4 fallback) {
    const auto* f = Field(j, key);
    if (!f) return fallback;
    if (f->is_array() && (f->size() == 3 || f->size() == 4)) {
        glm::vec4 c(1);
        for (size_t i = 0; i < f->size(); ++i) c[static_cast<int>(i)] = ComponentAt(*f, i, key);
        return c;
    }
    if (f->is_string()) {
        const std::string s = f->get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            glm::vec4 c(1);
            bool ok = true;
            // Each turn reads two digits after the '#'. "#FF8000" gives 255/255 = 1 for red,
            // 128/255 = about 0.5 for green and 0 for blue, then stops with alpha still 1; a
            // nine-character text takes a fourth turn for alpha. A bad digit clears `ok`, and the
            // values are discarded.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
                ok = ok && hi >= 0 && lo >= 0;
                c[static_cast<int>(i / 2)] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) return c;
        }
    }
    Fail(key, "a colour \"#RRGGBB\", \"#RRGGBBAA\" or an array of 3 or 4 numbers");
}

// For "A/B/C" the head "A" selects a root, then "B" and "C" are matched one level at a time. At
// each level the first child of that name is taken without backtracking, but if the path breaks
// off, the search goes on with the next root of the same name.
SceneObject* SceneLoadContext::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    // A root is added to this list only after its whole subtree is built, so a loader that looks
    // up its own tree must do so through Defer.
    for (SceneObject* root : roots) {
        if (root->name() != head) continue;
        if (slash == std::string_view::npos) return root;
        Transform* t = &root->transform();
        std::string_view rest = path.substr(slash + 1);
        while (t && !rest.empty()) {
            const size_t next = rest.find('/');
            const std::string_view part = rest.substr(0, next);
            Transform* found = nullptr;
            for (Transform* c : t->children())
                if (c->gameObject().name() == part) {
                    found = c;
                    break;
                }
            t = found;
            rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
        }
        if (t) return &t->gameObject();
    }
    return nullptr;
}

namespace {

void BuildComponents(SceneObject& obj, const nlohmann::json& spec, SceneLoadContext& ctx) {
    const auto* components = Field(spec, "components");
    if (!components) return;
    if (!components->is_array()) throw SceneFileError("field \"components\" must be an array");
    for (const auto& c : *components) {
        const std::string type = c.is_object() ? ReadString(c, "type") : std::string();
        const ComponentLoader* loader = ComponentFactory::Find(type);
        if (!loader) {
            LogError("Scene file: unknown component type \"" + type + "\"", obj.name());
            continue;
        }
        // A failing loader costs only its own component entry; the loop continues, and nothing
        // here undoes what the loader did before it threw.
        try {
            (*loader)(obj, c, ctx);
        } catch (const std::exception& e) {
            LogError("Scene file: component " + type + ": " + e.what(), obj.name());
        }
    }
}

SceneObject* BuildObject(Device& device, const nlohmann::json& spec, SceneObject* parent, SceneLoadContext& ctx,
                         const std::string& idPath) {
    if (!spec.is_object()) throw SceneFileError("an object entry must be a JSON object");
    // These fields are read before anything is created, so a malformed name, position or rotation,
    // or an unknown template, leaves no object behind.
    const std::string name = ReadString(spec, "name", "Object");
    const std::string templateName = ReadString(spec, "template");
    const Vec3 position = ReadVec3(spec, "position", Vec3(0));
    const Quat rotation = QuatFromEuler(ReadVec3(spec, "rotation", Vec3(0)));
    SceneObject* obj = nullptr;
    if (!templateName.empty()) {
        const Template* t = TemplateRegistry::Find(templateName);
        if (!t) throw SceneFileError("unknown template \"" + templateName + "\"");
        obj = device.InstantiateUnderConstruction(*t, parent);
        // Without a "name" key the instance keeps the name it was created with; the default
        // "Object" is not applied to it.
        if (spec.contains("name")) obj->SetName(name);
    } else {
        obj = &device.CreateObject(name, parent);
    }
    // Position and rotation are set even when their keys are absent, so a template's own values
    // are replaced by zero.
    obj->transform().SetLocalPosition(position);
    obj->transform().SetLocalRotation(rotation);
    // Scale and layer fall back to the object's current values, so an instance keeps those of its
    // template unless the entry overrides them.
    obj->transform().SetLocalScale(ReadVec3(spec, "scale", obj->transform().localScale()));
    obj->SetLayer(ReadInt(spec, "layer", obj->layer()));
    // The id depends on position in the file, not on names: the third child of the first root in
    // scene "TDM_Dunes" hashes "TDM_Dunes/0/2". Reloading the same file gives the same ids, while
    // inserting or reordering entries changes them.
    obj->SetSceneId(Fnv1a64(idPath));
    BuildComponents(*obj, spec, ctx);
    if (const auto* children = Field(spec, "children")) {
        if (!children->is_array()) throw SceneFileError("field \"children\" must be an array");
        size_t index = 0;
        for (const auto& child : *children) {
            // The index advances before the child is built, so a child that fails still uses up
            // its number and its later siblings keep their ids.
            const std::string childPath = idPath + "/" + std::to_string(index++);
            try {
                BuildObject(device, child, obj, ctx, childPath);
            } catch (const std::exception& e) {
                LogError(std::string("Scene file: ") + e.what(), obj->name());
            }
        }
    }
    if (!ReadBool(spec, "active", true)) obj->SetActive(false);
    return obj;
}

}  // namespace

std::vector<SceneObject*> BuildSceneObjects(Device& device, const nlohmann::json& document, std::string_view sceneName) {
    SceneLoadContext ctx(device);
    const auto* objects = Field(document, "objects");
    if (objects && !objects->is_array()) {
        LogError("Scene file: field \"objects\" must be an array", sceneName);
        objects = nullptr;
    }
    // EndConstruction must follow on every path, which is why the loops below catch errors entry
    // by entry.
    device.BeginConstruction();
    if (objects) {
        size_t index = 0;
        for (const auto& spec : *objects) {
            const std::string idPath = std::string(sceneName) + "/" + std::to_string(index++);
            try {
                ctx.roots.push_back(BuildObject(device, spec, nullptr, ctx, idPath));
            } catch (const std::exception& e) {
                LogError(std::string("Scene file: ") + e.what(), sceneName);
            }
        }
    }
    // Deferred functions may hold references to `ctx`, a local, so they must run before this
    // function returns. They must not call Defer themselves, since growing the vector would
    // invalidate this loop's iterators.
    for (auto& fn : ctx.deferred_) {
        try {
            fn();
        } catch (const std::exception& e) {
            LogError(std::string("Scene file: ") + e.what(), sceneName);
        }
    }
    device.EndConstruction();
    return ctx.roots;
}

}  // namespace Engine
