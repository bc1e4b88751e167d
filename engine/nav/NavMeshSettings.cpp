/*
 * Reads the navigation settings out of a scene document, starting from the defaults and replacing
 * each field that is present and valid. A bad value is logged and costs only its own field.
 */
#include "engine/nav/NavMeshSettings.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"

namespace Engine {

namespace {
// field carries the default in and the result out; it is assigned only after the checks pass.
// openLow excludes the lower bound itself: an agentHeight of 0 is refused, an agentRadius of 0
// accepted.
void ReadRanged(const nlohmann::json& j, const char* key, float lo, float hi, bool openLow, float& field) {
    try {
        const float v = ReadFloat(j, key, field);
        const bool ok = std::isfinite(v) && (openLow ? v > lo : v >= lo) && v <= hi;
        // Thrown to the catch just below, so range errors are logged the same way as read errors.
        if (!ok) throw SceneFileError("field \"" + std::string(key) + "\" is out of range");
        field = v;
    } catch (const SceneFileError& e) {
        LogError(std::string("Navigation settings: ") + e.what() + "; using " + std::to_string(field));
    }
}
}  // namespace

NavMeshSettings NavMeshSettings::FromScene(const nlohmann::json& data) {
    NavMeshSettings s;
    // Missing settings are normal and stay silent; only a "navigation" value of the wrong type is
    // logged.
    if (!data.is_object() || !data.contains("settings") || !data["settings"].is_object()) return s;
    const auto& settings = data["settings"];
    if (!settings.contains("navigation")) return s;
    const auto& nav = settings["navigation"];
    if (!nav.is_object()) {
        LogError("Navigation settings: \"navigation\" must be an object; using the defaults");
        return s;
    }
    try {
        // If this read throws, enabled keeps its default of true and the scene still gets a mesh.
        s.enabled = ReadBool(nav, "enabled", true);
    } catch (const SceneFileError& e) {
        LogError(std::string("Navigation settings: ") + e.what());
    }
    ReadRanged(nav, "agentRadius", 0, 5, false, s.agentRadius);
    ReadRanged(nav, "agentHeight", 0, 20, true, s.agentHeight);
    // The lower bounds of both cell sizes stay above zero because the builder divides by them.
    ReadRanged(nav, "cellSize", 0.02f, 2, false, s.cellSize);
    ReadRanged(nav, "cellHeight", 0.01f, 2, false, s.cellHeight);
    ReadRanged(nav, "maxClimb", 0, 5, false, s.maxClimb);
    ReadRanged(nav, "maxSlope", 0, 89, false, s.maxSlope);
    return s;
}

}  // namespace Engine
