#pragma once
// A loaded scene: its place in the build list and the data of its scene file (teams, arena and
// navigation settings are read from there by the modules that need them).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Engine {

class SceneObject;

struct SceneInfo {
    std::string name;  ///< file name without folder and extension, e.g. "TDM_Dunes"
    std::string path;  ///< as listed in the build list, e.g. "scenes/TDM_Dunes.json"
    int buildIndex = -1;
};

class Scene {
public:
    Scene() = default;
    Scene(SceneInfo info, nlohmann::json data) : info_(std::move(info)), data_(std::move(data)) {}

    const std::string& name() const { return info_.name; }
    const std::string& path() const { return info_.path; }
    int buildIndex() const { return info_.buildIndex; }
    const SceneInfo& info() const { return info_; }
    /// The scene file's top-level document (empty for a scene made in code).
    const nlohmann::json& data() const { return data_; }
    /// Increases with every load on a device, so a stale reference to an earlier load is detectable.
    uint64_t loadNumber() const { return loadNumber_; }

private:
    friend class SceneManager;
    SceneInfo info_;
    nlohmann::json data_;
    uint64_t loadNumber_ = 0;
};

}  // namespace Engine
