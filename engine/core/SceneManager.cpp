/*
 * Replaces the active scene in two steps. The LoadScene overloads just copy a build list entry
 * into pending_; ApplyPendingLoad later consumes it, takes the content from a registered code
 * builder or from a JSON file with its includes expanded, and swaps scenes through the device. An
 * entry's position in the build list is also the index callers pass, so the code that fills the
 * list numbers entries by position. Scene names link the list to the code builders.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Device.h"
#include "engine/core/JsonDocument.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"

namespace Engine {

std::string SceneNameFromPath(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    // A leading dot is not taken as an extension, so ".json" stays ".json" rather than becoming
    // empty. Just the last extension is cut: "a/b.c.json" gives "b.c".
    if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
    return std::string(file);
}

SceneManager::SceneManager(Device& device) : device_(device) {}

// The new list is built in a local, so a bad entry halfway through leaves the old list untouched.
// Success replaces the whole list, entries from AddCodeScene included, so a code scene has to be
// added after this call to stay in it.
bool SceneManager::LoadBuildList(const std::filesystem::path& file) {
    try {
        const auto doc = ReadJsonFile(file);
        const auto& scenes = doc.at("scenes");
        if (!scenes.is_array()) throw std::runtime_error("\"scenes\" must be an array");
        std::vector<SceneInfo> list;
        for (const auto& entry : scenes) {
            if (!entry.is_string()) throw std::runtime_error("every scene entry must be a path text");
            const std::string path = entry.get<std::string>();
            list.push_back({SceneNameFromPath(path), path, static_cast<int>(list.size())});
        }
        buildList_ = std::move(list);
        return true;
    } catch (const std::exception& e) {
        LogError("Build list: " + file.string() + ": " + e.what());
        return false;
    }
}

// Any buildIndex the caller filled in is overwritten by the position, which keeps LoadScene(int)
// and the stored index in agreement.
void SceneManager::SetBuildList(std::vector<SceneInfo> scenes) {
    for (size_t i = 0; i < scenes.size(); ++i) {
        scenes[i].buildIndex = static_cast<int>(i);
        if (scenes[i].name.empty()) scenes[i].name = SceneNameFromPath(scenes[i].path);
    }
    buildList_ = std::move(scenes);
}

void SceneManager::AddCodeScene(std::string name, SceneBuilder builder) {
    // ApplyPendingLoad looks the builder up by this same name; the path of a code scene is merely
    // a copy of the name and is not read as a file.
    builders_[name] = std::move(builder);
    buildList_.push_back({name, name, static_cast<int>(buildList_.size())});
}

// The first match wins: with "a/Menu.json" and "b/Menu.json" both named "Menu", the second can be
// requested by index alone. The pointer refers into buildList_ and dangles once the list is
// replaced or grows.
const SceneInfo* SceneManager::FindInBuildList(std::string_view name) const {
    for (const auto& s : buildList_)
        if (s.name == name) return &s;
    return nullptr;
}

bool SceneManager::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        LogError("Scene " + std::to_string(buildIndex) + " is not in the build list");
        return false;
    }
    // A copy, so later changes to the build list do not affect the request. A second request
    // before ApplyPendingLoad replaces the first.
    pending_ = buildList_[static_cast<size_t>(buildIndex)];
    return true;
}

bool SceneManager::LoadScene(std::string_view name) {
    const SceneInfo* info = FindInBuildList(name);
    if (!info) {
        LogError("Scene '" + std::string(name) + "' is not in the build list");
        return false;
    }
    pending_ = *info;
    return true;
}

namespace {
// Includes nest at most this deep, so a file that includes itself ends instead of looping.
constexpr int kMaxIncludeDepth = 4;

std::optional<nlohmann::json> ReadJsonObject(const std::filesystem::path& file) {
    try {
        auto doc = ReadJsonFile(file);
        if (!doc.is_object()) throw std::runtime_error("the document must be a JSON object");
        return doc;
    } catch (const JsonError& e) {
        if (e.kind == JsonError::Kind::Unreadable) LogError("Scene file: cannot read " + file.string() + ": " + e.what());
        else LogError("Scene file: " + file.string() + ": " + e.what());
        return std::nullopt;
    } catch (const std::exception& e) {
        LogError("Scene file: " + file.string() + ": " + e.what());
        return std::nullopt;
    }
}

// An include names a file under the asset root: relative, and never climbing out of it.
bool IsInsideAssets(const std::filesystem::path& path) {
    if (path.empty() || path.is_absolute() || path.has_root_name()) return false;
    // Whole parts are compared, so "a..b" passes while "a/../b" is refused although it would end
    // up inside.
    for (const auto& part : path)
        if (part == "..") return false;
    return true;
}

/// Replaces every {"include": "path"} entry of `objects` by the objects of that file, in place.
nlohmann::json ExpandIncludes(const nlohmann::json& objects, const std::filesystem::path& root, int depth) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& entry : objects) {
        // find needs an object; other entries get end() here and are copied unchanged below, as
        // are objects without an "include" key.
        const auto it = entry.is_object() ? entry.find("include") : entry.end();
        if (!entry.is_object() || it == entry.end()) {
            out.push_back(entry);
            continue;
        }
        // A bad include is logged and skipped while the rest of the scene still loads. dump() is
        // used for the log because the value may not be a string.
        if (!it->is_string() || !IsInsideAssets(it->get<std::string>())) {
            LogError("Scene file: an include must name a file under the assets: " + it->dump());
            continue;
        }
        // The scene file's own entries have depth 0, so a chain of four included files (depths 0
        // to 3) is read and an include inside the fourth is refused.
        if (depth >= kMaxIncludeDepth) {
            LogError("Scene file: includes nest deeper than " + std::to_string(kMaxIncludeDepth) + " at " +
                     it->get<std::string>());
            continue;
        }
        // Nested includes also resolve from the asset root, not from the folder of the file that
        // names them.
        const auto included = ReadJsonObject(root / it->get<std::string>());
        if (!included) continue;
        const auto objs = included->find("objects");
        if (objs == included->end() || !objs->is_array()) {
            LogError("Scene file: " + it->get<std::string>() + " has no \"objects\" array");
            continue;
        }
        // Splicing here keeps the order: [a, include of x and y, b] becomes [a, x, y, b].
        for (auto& o : ExpandIncludes(*objs, root, depth + 1)) out.push_back(std::move(o));
    }
    return out;
}
}  // namespace

std::optional<nlohmann::json> SceneManager::ReadSceneFile(const SceneInfo& info) const {
    auto doc = ReadJsonObject(assetRoot_ / info.path);
    if (!doc) return std::nullopt;
    if (auto objects = doc->find("objects"); objects != doc->end() && objects->is_array())
        *objects = ExpandIncludes(*objects, assetRoot_, 0);
    return doc;
}

void SceneManager::ApplyPendingLoad() {
    if (!pending_) return;
    // Copied and cleared before anything is built, so a LoadScene call made by a builder or a load
    // listener stays pending for the next ApplyPendingLoad.
    const SceneInfo info = *pending_;
    pending_.reset();

    auto builder = builders_.find(info.name);
    std::optional<nlohmann::json> doc;
    // A registered builder takes precedence over a file of the same scene name. The file is read
    // before the unload below, while backing out is still possible.
    if (builder == builders_.end()) {
        doc = ReadSceneFile(info);
        if (!doc) return;  // an unreadable file keeps the current scene
    }

    // Must run before the assignment, while active_ still describes the scene being left.
    device_.UnloadSceneObjects(active_);
    active_ = Scene(info, doc ? *doc : nlohmann::json::object());
    active_.loadNumber_ = ++loads_;
    device_.NotifySceneLoading(active_);

    if (builder != builders_.end()) {
        device_.BeginConstruction();
        // Catching here lets EndConstruction close the construction phase after a builder throws.
        // The scene then stays active with whatever was built, and the loaded notifications still
        // run.
        try {
            builder->second(device_);
        } catch (const std::exception& e) {
            LogError("Scene '" + info.name + "' failed to build: " + e.what());
        }
        device_.EndConstruction();
    } else {
        BuildSceneObjects(device_, *doc, info.name);
    }
    device_.NotifySceneLoaded(active_);
    sceneLoaded.Invoke(active_);
}

}  // namespace Engine
