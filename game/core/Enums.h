#pragma once
// The small enumerations the subsystems share. Stored and sent as 32-bit signed integers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Ruckmoor {

/// Kind of score passed to the match manager.
enum class ScoreType : int32_t { Kill = 0, Capture = 1 };

/// The match rules; the value names double as scene-name prefixes and LAN reply texts.
enum class GameMode : int32_t { TDM = 0, CTF = 1 };

/// How a match is found or hosted.
enum class NetworkMode : int32_t { Online = 0, LAN = 1, Offline = 2 };

/// Whether a collectible is consumed on contact or carried.
enum class CollectionType : int32_t { Use = 0, Pickup = 1 };

/// "TDM" or "CTF"; a number that names no mode gives its decimal text.
std::string GameModeName(int32_t mode);
/// The mode a name stands for ("TDM" or "CTF", exactly); none for any other text.
std::optional<GameMode> ParseGameMode(std::string_view name);

}  // namespace Ruckmoor
