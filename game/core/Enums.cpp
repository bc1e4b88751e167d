#include "game/core/Enums.h"

namespace Ruckmoor {

std::string GameModeName(int32_t mode) {
    switch (static_cast<GameMode>(mode)) {
        case GameMode::TDM: return "TDM";
        case GameMode::CTF: return "CTF";
    }
    return std::to_string(mode);
}

std::optional<GameMode> ParseGameMode(std::string_view name) {
    if (name == "TDM") return GameMode::TDM;
    if (name == "CTF") return GameMode::CTF;
    return std::nullopt;
}

}  // namespace Ruckmoor
