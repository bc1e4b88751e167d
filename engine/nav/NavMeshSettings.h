#pragma once
// How a scene's navigation mesh is built: the agent it is built for and the grid it is sampled
// on. Read from the scene file's "settings" → "navigation" object:
//   { "enabled": true, "agentRadius": 0.5, "agentHeight": 2, "cellSize": 0.2, "cellHeight": 0.1,
//     "maxClimb": 0.4, "maxSlope": 45 }
#include <nlohmann/json.hpp>

namespace Engine {

struct NavMeshSettings {
    bool enabled = true;       ///< false: the scene gets no navigation mesh (menus)
    float agentRadius = 0.5f;  ///< [Units: world units] [Limit: 0..5] kept clear of walls
    float agentHeight = 2.0f;  ///< [Units: world units] [Limit: > 0, <= 20] headroom needed
    float cellSize = 0.2f;     ///< [Units: world units] [Limit: 0.02..2] horizontal sample spacing
    float cellHeight = 0.1f;   ///< [Units: world units] [Limit: 0.01..2] vertical sample spacing
    float maxClimb = 0.4f;     ///< [Units: world units] [Limit: 0..5] highest step walked up
    float maxSlope = 45.0f;    ///< [Units: degrees] [Limit: 0..89] steepest walkable surface

    /// The settings of a scene document; a missing object gives the defaults. A malformed field is
    /// logged as an error and keeps its default.
    static NavMeshSettings FromScene(const nlohmann::json& sceneData);
};

}  // namespace Engine
