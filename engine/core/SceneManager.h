#pragma once
// The build list and single-mode scene loading. A load requested during a frame is applied at
// the end of that frame: every object not marked to survive is destroyed, the new scene's objects
// are built, and the scene-loaded notification runs.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Scene.h"

namespace Engine {

class Device;

class SceneManager {
public:
    /// Builds a scene in code instead of from a file (tests, generated scenes).
    using SceneBuilder = std::function<void(Device&)>;

    explicit SceneManager(Device& device);

    /// Reads a build list file: { "scenes": ["scenes/Menu.json", "scenes/Game.json", ...] },
    /// paths relative to the asset root. Returns false (logged) when the file is unusable.
    bool LoadBuildList(const std::filesystem::path& file);
    void SetBuildList(std::vector<SceneInfo> scenes);
    /// Adds a code-built scene at the end of the build list.
    void AddCodeScene(std::string name, SceneBuilder builder);
    const std::vector<SceneInfo>& buildList() const { return buildList_; }
    const SceneInfo* FindInBuildList(std::string_view name) const;

    void SetAssetRoot(std::filesystem::path root) { assetRoot_ = std::move(root); }
    const std::filesystem::path& assetRoot() const { return assetRoot_; }

    /// Requests a load; false (logged) when the index or name is not in the build list.
    bool LoadScene(int buildIndex);
    bool LoadScene(std::string_view name);
    bool loadPending() const { return pending_.has_value(); }

    Scene& activeScene() { return active_; }
    const Scene& activeScene() const { return active_; }

    /// Raised after a load has built the new scene's objects and run their Awake.
    Event<Scene&> sceneLoaded;

    /// Frame loop: applies a pending load (end of frame).
    void ApplyPendingLoad();

private:
    std::optional<nlohmann::json> ReadSceneFile(const SceneInfo& info) const;

    Device& device_;
    std::filesystem::path assetRoot_;
    std::vector<SceneInfo> buildList_;
    std::unordered_map<std::string, SceneBuilder> builders_;
    std::optional<SceneInfo> pending_;
    Scene active_;
    uint64_t loads_ = 0;
};

/// "a/b/TDM_Dunes.json" -> "TDM_Dunes"
std::string SceneNameFromPath(std::string_view path);

}  // namespace Engine
