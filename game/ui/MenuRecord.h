#pragma once
// What the main menu did on this device during the run, kept past the menu scene for the
// session report: whether it was shown on a screen, the play button pressed last, and whether
// a restart from the HUD started a match from it.
#include <optional>
#include <string>

#include "engine/core/Device.h"
#include "game/core/Enums.h"

namespace Ruckmoor {

struct MenuRecord {
    bool shown = false;
    std::optional<std::string> pressed;  ///< "play-online", "play-lan" or "play-offline"
    bool restarted = false;

    static MenuRecord& Of(Engine::Device& device) { return device.Local<MenuRecord>(); }
};

/// The name of a play button: "play-online", "play-lan", "play-offline".
inline std::string PlayButtonName(NetworkMode mode) {
    switch (mode) {
        case NetworkMode::Online: return "play-online";
        case NetworkMode::LAN: return "play-lan";
        case NetworkMode::Offline: return "play-offline";
    }
    return "play-" + std::to_string(static_cast<int>(mode));
}

/// The network mode of a play button's name; none for any other text.
inline std::optional<NetworkMode> ParsePlayButtonName(const std::string& name) {
    for (NetworkMode mode : {NetworkMode::Online, NetworkMode::LAN, NetworkMode::Offline})
        if (PlayButtonName(mode) == name) return mode;
    return std::nullopt;
}

}  // namespace Ruckmoor
