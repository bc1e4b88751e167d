#pragma once
// Reading the settings the HUD and the menu keep in the preferences store. A stored value that
// does not parse (edited by hand, written by another version) falls back to its default with a
// warning instead of stopping the screen that reads it.
#include "game/core/Enums.h"

namespace Engine {
class Prefs;
}

namespace Ruckmoor {

/// "RankKills": the career score; 0 when absent or corrupt.
int ReadCareerScore(const Engine::Prefs& prefs);
/// "JoyStickSensitivity": absent or "0" stands for 0.1, as does a corrupt value.
float ReadJoystickSensitivity(const Engine::Prefs& prefs);
/// "RK_appVolume": 1 when absent, stored with another type, or outside 0..1.
float ReadAppVolume(const Engine::Prefs& prefs);
/// "RK_networkMode": Online when absent or naming no mode.
NetworkMode ReadNetworkMode(const Engine::Prefs& prefs);

}  // namespace Ruckmoor
