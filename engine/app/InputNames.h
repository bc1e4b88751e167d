#pragma once
// Names of keys, mouse buttons and controller inputs as bindings and scripts write them,
// case-insensitive. Keys use SDL's key names ("W", "Up", "Space", "Left Shift"); controller
// axes and buttons SDL's controller names ("leftx", "righttrigger", "a", "rightstick").
// Each lookup gives -1 for a name it does not know.
#include <string>
#include <string_view>

namespace Engine::InputNames {

int Scancode(std::string_view name);
std::string ScancodeName(int scancode);
/// "left", "middle", "right", "x1", "x2".
int MouseButton(std::string_view name);
int ControllerAxis(std::string_view name);
int ControllerButton(std::string_view name);

}  // namespace Engine::InputNames
