/*
 * Turns names from bindings and scripts into SDL's numbers and scancodes back into names. Keys,
 * controller axes and controller buttons are looked up by SDL itself; mouse buttons are matched
 * against a small table here. SDL's different values for an unknown name all leave as -1, so
 * callers have one failure value to test.
 */
#include "engine/app/InputNames.h"

#include <array>
#include <cctype>

#include <SDL.h>

namespace Engine::InputNames {

namespace {
// Compares without regard to case, one byte at a time. The casts matter: tolower is undefined for
// a negative char, which bytes above 127 can be.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}
// SDL's own lookups stop at a NUL, so a name with one inside must not reach them
bool Plain(std::string_view name) { return !name.empty() && name.find('\0') == std::string_view::npos; }
}  // namespace

int Scancode(std::string_view name) {
    if (!Plain(name)) return -1;
    const SDL_Scancode code = SDL_GetScancodeFromName(std::string(name).c_str());
    // SDL's unknown scancode is 0, which would pass as an index into a key table, so it is turned
    // into -1.
    return code == SDL_SCANCODE_UNKNOWN ? -1 : static_cast<int>(code);
}

std::string ScancodeName(int scancode) {
    // Both ends are shut out, so 0 and SDL_NUM_SCANCODES give an empty string. A scancode in range
    // that SDL has no name for gives one too.
    if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES) return {};
    return SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
}

int MouseButton(std::string_view name) {
    static constexpr std::array<std::pair<const char*, int>, 5> buttons = {
        {{"left", SDL_BUTTON_LEFT}, {"middle", SDL_BUTTON_MIDDLE}, {"right", SDL_BUTTON_RIGHT},
         {"x1", SDL_BUTTON_X1}, {"x2", SDL_BUTTON_X2}}};
    for (const auto& [text, button] : buttons)
        if (SameText(name, text)) return button;
    return -1;
}

int ControllerAxis(std::string_view name) {
    if (!Plain(name)) return -1;
    const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(std::string(name).c_str());
    return axis == SDL_CONTROLLER_AXIS_INVALID ? -1 : static_cast<int>(axis);
}

int ControllerButton(std::string_view name) {
    if (!Plain(name)) return -1;
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(std::string(name).c_str());
    return button == SDL_CONTROLLER_BUTTON_INVALID ? -1 : static_cast<int>(button);
}

}  // namespace Engine::InputNames
