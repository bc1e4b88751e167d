#pragma once
// Which keys, mouse button and controller inputs drive the two sticks: settings (config.json),
// each a comma-separated list of names (InputNames). An unknown name is logged and skipped.
//
//   setting                      default                    drives
//   input.moveUp                 "W,Up"                     move stick up
//   input.moveDown               "S,Down"                   move stick down
//   input.moveLeft               "A,Left"                   move stick left
//   input.moveRight              "D,Right"                  move stick right
//   input.fireMouseButton        "left"                     aim stick toward the mouse, held fires
//   input.controllerMoveStick    "left"                     move stick ("left", "right" or "none")
//   input.controllerAimStick     "right"                    aim stick ("left", "right" or "none")
//   input.controllerFire         "righttrigger,rightstick"  fires where the aim last pointed
//   input.controllerDeadZone     0.25                       stick travel ignored around the rest
#include <vector>

namespace Engine {
class Log;
class Settings;
}

namespace Ruckmoor {

struct InputBindings {
    /// Axis pair of a controller stick (SDL axis numbers); none when unbound.
    struct StickAxes {
        int x = -1, y = -1;
        bool bound() const { return x >= 0 && y >= 0; }
    };

    std::vector<int> up, down, left, right;  ///< scancodes
    std::vector<int> fireMouseButtons;
    StickAxes moveStick, aimStick;
    std::vector<int> fireButtons;       ///< controller buttons
    std::vector<int> fireTriggers;      ///< controller axes (triggers) that fire past half travel
    float deadZone = 0.25f;             ///< [Limit: 0..0.95]

    static InputBindings FromSettings(const Engine::Settings& settings, Engine::Log& log);
};

}  // namespace Ruckmoor
