#include "game/core/MatchMode.h"

#include <array>

namespace Ruckmoor {

namespace {
// Kills count in both modes; a capture is worth ten kills and exists only with flags.
constexpr std::array<MatchMode, 2> kModes = {{
    //       id             name   kill capture flags  bots seek flags
    MatchMode{GameMode::TDM, "TDM", 1,   0,      false, false},
    MatchMode{GameMode::CTF, "CTF", 1,   10,     true,  true},
}};
}  // namespace

const MatchMode& MatchMode::Of(GameMode mode) {
    for (const MatchMode& m : kModes)
        if (m.id == mode) return m;
    return kModes[0];
}

bool MatchMode::Known(int32_t mode) {
    for (const MatchMode& m : kModes)
        if (static_cast<int32_t>(m.id) == mode) return true;
    return false;
}

const MatchMode* MatchMode::Named(std::string_view name) {
    for (const MatchMode& m : kModes)
        if (m.name == name) return &m;
    return nullptr;
}

}  // namespace Ruckmoor
