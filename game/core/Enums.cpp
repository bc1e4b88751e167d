#include "game/core/Enums.h"

#include "game/core/MatchMode.h"

namespace Ruckmoor {

std::string GameModeName(int32_t mode) {
    if (!MatchMode::Known(mode)) return std::to_string(mode);
    return std::string(MatchMode::Of(static_cast<GameMode>(mode)).name);
}

std::optional<GameMode> ParseGameMode(std::string_view name) {
    const MatchMode* mode = MatchMode::Named(name);
    return mode ? std::optional<GameMode>(mode->id) : std::nullopt;
}

}  // namespace Ruckmoor
