#pragma once
// Keys of the preferences store.
namespace Ruckmoor::PrefsKeys {

inline constexpr const char* playerName = "RK_playerName";        ///< text
inline constexpr const char* networkMode = "RK_networkMode";      ///< integer, a NetworkMode
inline constexpr const char* gameMode = "RK_gameMode";            ///< integer, a GameMode; absent reads TDM
inline constexpr const char* serverAddress = "RK_serverAddress";  ///< text
inline constexpr const char* playMusic = "RK_playMusic";          ///< text "true"/"false", any letter case
inline constexpr const char* appVolume = "RK_appVolume";          ///< float
inline constexpr const char* recordGame = "RK_recordGame";        ///< text "true"/"false", any letter case
inline constexpr const char* activeTank = "RK_activeTank";        ///< text: Encrypt of the template index
inline constexpr const char* isHost = "RK_isHost";                ///< declared only

}  // namespace Ruckmoor::PrefsKeys

namespace Ruckmoor {
/// Career kill count as decimal text; read with the default "0".
inline constexpr const char* kRankKillsKey = "RankKills";
/// Joystick sensitivity as the float's decimal text.
inline constexpr const char* kJoystickSensitivityKey = "JoyStickSensitivity";

/// A stored "true"/"false" text, read without regard to letter case.
bool ParseStoredBool(const char* text);
}  // namespace Ruckmoor
