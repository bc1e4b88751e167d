/*
 * Builds the SDL events that real devices would send, filling in the fields the translator reads,
 * and queues them with Presentation::Inject. Nothing changes in the input state or the widgets
 * until the next PumpEvents, which translates them in the order of the calls. Several calls in one
 * frame therefore act together, and a press and release queued together still count as a press.
 */
#include "engine/app/SyntheticInput.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "engine/app/Presentation.h"

namespace Engine::SyntheticInput {

namespace {
// Rounds to the nearest pixel, 12.6 to 13. The clamp comes first so that a huge value cannot
// overflow the integer.
Sint32 Pixel(float v) { return static_cast<Sint32>(std::lround(std::clamp(v, -1e6f, 1e6f))); }
}  // namespace

// Without SDL's video the key symbol stays unknown, and the translator then recognises Backspace,
// Return and Escape by the scancode.
void Key(Presentation& presentation, int scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    // the layout's key for it; SDL knows the layout only once it has a window
    e.key.keysym.sym = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetKeyFromScancode(e.key.keysym.scancode) : SDLK_UNKNOWN;
    presentation.Inject(e);
}

void MouseMove(Presentation& presentation, Vec2 window) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = Pixel(window.x);
    e.motion.y = Pixel(window.y);
    presentation.Inject(e);
}

void MouseButton(Presentation& presentation, int button, bool down, Vec2 window) {
    MouseMove(presentation, window);
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    // A failed name lookup, -1, becomes 255 in this byte. That lies outside the input state's
    // table, so no button is pressed, though the pointer still moves.
    e.button.button = static_cast<Uint8>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = Pixel(window.x);
    e.button.y = Pixel(window.y);
    presentation.Inject(e);
}

void Touch(Presentation& presentation, int64_t finger, TouchPhase phase, Vec2 window) {
    SDL_Event e{};
    e.type = phase == TouchPhase::Down ? SDL_FINGERDOWN : phase == TouchPhase::Move ? SDL_FINGERMOTION : SDL_FINGERUP;
    e.tfinger.fingerId = finger;
    // touches are reported as fractions of the window
    const Vec2 size = presentation.windowSize();
    // In a 1280x720 window the point (320, 180) is sent as (0.25, 0.25). A size of zero gives 0
    // instead of a division by zero.
    e.tfinger.x = size.x > 0 ? window.x / size.x : 0;
    e.tfinger.y = size.y > 0 ? window.y / size.y : 0;
    e.tfinger.pressure = phase == TouchPhase::Up ? 0 : 1;
    presentation.Inject(e);
}

void ControllerAxis(Presentation& presentation, int axis, float value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    const float v = std::clamp(value, -1.0f, 1.0f);
    // The reverse of the translator's scaling, with a separate factor for each sign: -1 becomes
    // -32768, 1 becomes 32767 and -0.5 becomes -16384. The clamp above keeps the result within 16
    // bits.
    e.caxis.value = static_cast<Sint16>(std::lround(v < 0 ? v * 32768.0f : v * 32767.0f));
    presentation.Inject(e);
}

void ControllerButton(Presentation& presentation, int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    presentation.Inject(e);
}

}  // namespace Engine::SyntheticInput
