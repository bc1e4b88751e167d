#include "game/core/Enums.h"

#include "game/core/MatchMode.h"

namespace Ruckmoor {

std::string GameModeName(int32_t mode) {
    const MatchMode& known = MatchMode::Of(static_cast<GameMode>(mode));
    return static_cast<int32_t>(known.id) == mode ? std::string(known.name) : std::to_string(mode);
}

std::optional<GameMode> ParseGameMode(std::string_view name) {
    const MatchMode* mode = MatchMode::Named(name);
    return mode ? std::optional<GameMode>(mode->id) : std::nullopt;
}

}  // namespace Ruckmoor
