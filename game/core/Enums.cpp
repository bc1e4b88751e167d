#include "game/core/Enums.h"

namespace Ruckmoor {

std::string GameModeName(int32_t mode) {
    switch (static_cast<GameMode>(mode)) {
        case GameMode::TDM: return "TDM";
        case GameMode::CTF: return "CTF";
    }
    return std::to_string(mode);
}

}  // namespace Ruckmoor
