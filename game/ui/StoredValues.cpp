#include "game/ui/StoredValues.h"

#include <cmath>
#include <limits>

#include "engine/core/DecimalText.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/core/PrefsKeys.h"

namespace Ruckmoor {

using Engine::FloatText;
using Engine::ParseDecimalFloat;
using Engine::ParseDecimalInt;

namespace {
void WarnCorrupt(std::string_view key, std::string_view stored, std::string_view fallback) {
    Engine::LogWarning("Stored " + std::string(key) + " \"" + std::string(stored) + "\" is not usable; using " +
                       std::string(fallback));
}

constexpr float kDefaultSensitivity = 0.1f;
constexpr float kDefaultVolume = 1.0f;
}  // namespace

int ReadCareerScore(const Engine::Prefs& prefs) {
    const std::string stored = prefs.GetString(kRankKillsKey, "0");
    if (const auto value = ParseDecimalInt(stored)) return *value;
    WarnCorrupt(kRankKillsKey, stored, "0");
    return 0;
}

float ReadJoystickSensitivity(const Engine::Prefs& prefs) {
    std::string stored = prefs.GetString(kJoystickSensitivityKey);
    if (stored.empty() || stored == "0") stored = ".10";
    if (const auto value = ParseDecimalFloat(stored)) return *value;
    WarnCorrupt(kJoystickSensitivityKey, stored, FloatText(kDefaultSensitivity));
    return kDefaultSensitivity;
}

float ReadAppVolume(const Engine::Prefs& prefs) {
    if (!prefs.HasKey(PrefsKeys::appVolume)) return kDefaultVolume;
    const float stored = prefs.GetFloat(PrefsKeys::appVolume, std::numeric_limits<float>::quiet_NaN());
    if (std::isfinite(stored) && stored >= 0 && stored <= 1) return stored;
    WarnCorrupt(PrefsKeys::appVolume, std::isnan(stored) ? prefs.GetString(PrefsKeys::appVolume, "?") : FloatText(stored),
                FloatText(kDefaultVolume));
    return kDefaultVolume;
}

NetworkMode ReadNetworkMode(const Engine::Prefs& prefs) {
    const int stored = prefs.GetInt(PrefsKeys::networkMode, 0);
    if (stored >= static_cast<int>(NetworkMode::Online) && stored <= static_cast<int>(NetworkMode::Offline))
        return static_cast<NetworkMode>(stored);
    WarnCorrupt(PrefsKeys::networkMode, std::to_string(stored), "Online");
    return NetworkMode::Online;
}

}  // namespace Ruckmoor
