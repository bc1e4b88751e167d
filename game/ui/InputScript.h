#pragma once
// A small text script of timed input, replayed against game time (InputScriptPlayer). One event
// a line, the time first, in game seconds from the start; "#" starts a comment; blank lines are
// skipped. Positions are window pixels from the top-left corner.
//
//   2.0 key down W             4.0 key up W              (SDL key names: W, Up, Space, Left Shift)
//   1.0 move 0 1               (move stick vector, each part -1..1; 0 0 lets go)
//   3.0 aim 1 0                (aim stick vector, held = firing; 0 0 lets go)
//   1.5 pointer down 1 200 600 / pointer move 1 260 600 / pointer up 1 260 600   (touch id, x, y)
//   5.0 mouse down left 640 300 / mouse up left 640 300 / mouse move 700 300
//   6.0 controller axis leftx -1   (SDL controller axis names; -1..1, triggers 0..1)
//   6.5 controller button down a / controller button up a
// Events of one time keep the order of their lines.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Transform.h"

namespace Ruckmoor {

struct InputScriptEvent {
    enum class Kind { Key, Move, Aim, Pointer, Mouse, MouseMove, ControllerAxis, ControllerButton };
    enum class Phase { Down, Move, Up };

    float time = 0;  ///< [Units: game seconds]
    int line = 0;    ///< where it stands in the file, from 1
    Kind kind = Kind::Key;
    Phase phase = Phase::Down;
    int code = 0;               ///< scancode, mouse button, controller axis or button
    int64_t pointer = 0;        ///< touch id
    Engine::Vec2 vector{0, 0};  ///< stick vector, or window pixels
    float value = 0;            ///< controller axis
};

struct InputScript {
    static constexpr size_t kMaxBytes = 1 << 20;
    static constexpr size_t kMaxLineLength = 1000;

    std::vector<InputScriptEvent> events;  ///< in time order
    std::vector<std::string> errors;       ///< "line N: ...", one per refused line

    bool ok() const { return errors.empty(); }
    static InputScript Parse(std::string_view text);
    /// Reads and parses a file; a file that cannot be read is one error.
    static InputScript Load(const std::filesystem::path& file);
};

}  // namespace Ruckmoor
