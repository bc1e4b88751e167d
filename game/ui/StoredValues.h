#pragma once
// Reading the settings the HUD and the menu keep in the preferences store. A stored value that
// does not parse (edited by hand, written by another version) falls back to its default with a
// warning instead of stopping the screen that reads it.
#include <optional>
#include <string>
#include <string_view>

#include "game/core/Enums.h"

namespace Engine {
class Prefs;
}

namespace Ruckmoor {

/// A whole decimal number with optional sign and surrounding white space; none otherwise.
std::optional<int> ParseDecimalInt(std::string_view text);
/// A finite decimal number ("0.25", ".10", "1e-2"); none otherwise.
std::optional<float> ParseDecimalFloat(std::string_view text);
/// The shortest decimal text that reads back as `value` ("0.1", "0.25", "1").
std::string FloatText(float value);

/// "RankKills": the career score; 0 when absent or corrupt.
int ReadCareerScore(const Engine::Prefs& prefs);
/// "JoyStickSensitivity": absent or "0" stands for 0.1, as does a corrupt value.
float ReadJoystickSensitivity(const Engine::Prefs& prefs);
/// "RK_appVolume": 1 when absent, stored with another type, or outside 0..1.
float ReadAppVolume(const Engine::Prefs& prefs);
/// "RK_networkMode": Online when absent or naming no mode.
NetworkMode ReadNetworkMode(const Engine::Prefs& prefs);

}  // namespace Ruckmoor
