/*
 * Sorts each SDL event by type and passes it to the event system, which serves widgets, to the
 * input state, which serves game controls, or to both. Positions are converted first: SDL counts
 * from the top-left, the receivers from the bottom-left in drawable pixels. The only memory
 * between events is the map from SDL's finger ids to small pointer indices, filled when a finger
 * lands and emptied when it lifts.
 */
#include "engine/app/InputTranslator.h"

#include <SDL.h>

#include "engine/app/InputState.h"
#include "engine/ui/EventSystem.h"

namespace Engine {

// Gives the pointer index of a finger. An unknown one gets a new index if `allocate` is set,
// otherwise -2, which callers recognise by its being negative.
int InputTranslator::FingerIndex(int64_t finger, bool allocate) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    if (!allocate) return -2;
    int index = 0;  // the lowest index not held by another finger
    // Tries 0, 1, 2 and so on against all held indices. With 0 and 2 held, 0 is taken, 1 is free,
    // and the break leaves before the increment, so index stays 1.
    for (bool taken = true; taken; ++index) {
        taken = false;
        for (const auto& [f, i] : fingers_) taken |= i == index;
        if (!taken) break;
    }
    fingers_[finger] = index;
    return index;
}

// The input state follows both press and release by physical key, while the event system hears of
// presses alone.
void InputTranslator::TranslateKey(const SDL_Event& e, EventSystem& events, InputState& state) {
    const bool down = e.type == SDL_KEYDOWN;
    state.SetKey(e.key.keysym.scancode, down);
    if (!down) return;
    // text fields want these few; a synthetic event may carry only the physical key
    const SDL_Keycode sym = e.key.keysym.sym;
    const SDL_Scancode code = e.key.keysym.scancode;
    if (sym == SDLK_BACKSPACE || code == SDL_SCANCODE_BACKSPACE) events.KeyDown(kKeyBackspace);
    else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER || code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER)
        events.KeyDown(kKeyReturn);
    else if (sym == SDLK_ESCAPE || code == SDL_SCANCODE_ESCAPE) events.KeyDown(kKeyEscape);
}

void InputTranslator::Translate(const SDL_Event& e, Vec2 window, Vec2 drawable, EventSystem& events, InputState& state) {
    // A window without area would divide by zero, so the scale falls back to 1. With a 1280x720
    // window on a 2560x1440 surface the scale is 2, and the mouse at (100, 50) becomes (200, 1440
    // - 100) = (200, 1340).
    const Vec2 scale = window.x > 0 && window.y > 0 ? drawable / window : Vec2(1);
    auto fromWindow = [&](float x, float y) { return Vec2(x * scale.x, drawable.y - y * scale.y); };
    // Touch positions are fractions of the window, so they need the drawable size but no scale:
    // (0.5, 0.25) on 2560x1440 becomes (1280, 1080).
    auto fromTouch = [&](float x, float y) { return Vec2(x * drawable.x, drawable.y - y * drawable.y); };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;  // touches come as fingers
            const Vec2 at = fromWindow(e.button.x, e.button.y);
            state.SetMouseButton(e.button.button, e.type == SDL_MOUSEBUTTONDOWN, at);
            // Widgets react to the left button only; the others have already reached the input
            // state above.
            if (e.button.button != SDL_BUTTON_LEFT) return;
            if (e.type == SDL_MOUSEBUTTONDOWN) events.PointerDown(kMousePointerId, at);
            else events.PointerUp(kMousePointerId, at);
            return;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            state.SetMousePosition(fromWindow(e.motion.x, e.motion.y));
            events.PointerMove(kMousePointerId, state.mousePosition());
            return;
        case SDL_FINGERDOWN:
            events.PointerDown(FingerIndex(e.tfinger.fingerId, true), fromTouch(e.tfinger.x, e.tfinger.y));
            return;
        case SDL_FINGERMOTION:
            // Motion of a finger whose landing was not seen has no index and is dropped.
            if (int i = FingerIndex(e.tfinger.fingerId, false); i >= 0) events.PointerMove(i, fromTouch(e.tfinger.x, e.tfinger.y));
            return;
        case SDL_FINGERUP:
            if (int i = FingerIndex(e.tfinger.fingerId, false); i >= 0) {
                events.PointerUp(i, fromTouch(e.tfinger.x, e.tfinger.y));
                // Freed only after PointerUp has used the index; the next finger to land may then
                // get the same one.
                fingers_.erase(e.tfinger.fingerId);
            }
            return;
        case SDL_TEXTINPUT: events.TextInput(e.text.text); return;
        case SDL_KEYDOWN:
        case SDL_KEYUP: TranslateKey(e, events, state); return;
        case SDL_CONTROLLERAXISMOTION:
            // 16-bit axes: -32768..32767, so both ends reach 1
            state.SetControllerAxis(e.caxis.axis, e.caxis.value / (e.caxis.value < 0 ? 32768.0f : 32767.0f));
            return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: state.SetControllerButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN); return;
        case SDL_CONTROLLERDEVICEREMOVED: state.ReleaseController(); return;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) state.ReleaseAll();
            return;
        default: return;
    }
}

}  // namespace Engine
