#include "engine/app/InputTranslator.h"

#include <SDL.h>

#include "engine/ui/EventSystem.h"

namespace Engine {

int InputTranslator::FingerIndex(int64_t finger, bool allocate) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    if (!allocate) return -2;
    int index = 0;  // the lowest index not held by another finger
    for (bool taken = true; taken; ++index) {
        taken = false;
        for (const auto& [f, i] : fingers_) taken |= i == index;
        if (!taken) break;
    }
    fingers_[finger] = index;
    return index;
}

void InputTranslator::Translate(const SDL_Event& e, Vec2 window, Vec2 drawable, EventSystem& events) {
    const Vec2 scale = window.x > 0 && window.y > 0 ? drawable / window : Vec2(1);
    auto fromWindow = [&](float x, float y) { return Vec2(x * scale.x, drawable.y - y * scale.y); };
    auto fromTouch = [&](float x, float y) { return Vec2(x * drawable.x, drawable.y - y * drawable.y); };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;  // touches come as fingers
            if (e.type == SDL_MOUSEBUTTONDOWN) events.PointerDown(kMousePointerId, fromWindow(e.button.x, e.button.y));
            else events.PointerUp(kMousePointerId, fromWindow(e.button.x, e.button.y));
            return;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) events.PointerMove(kMousePointerId, fromWindow(e.motion.x, e.motion.y));
            return;
        case SDL_FINGERDOWN:
            events.PointerDown(FingerIndex(e.tfinger.fingerId, true), fromTouch(e.tfinger.x, e.tfinger.y));
            return;
        case SDL_FINGERMOTION:
            if (int i = FingerIndex(e.tfinger.fingerId, false); i >= 0) events.PointerMove(i, fromTouch(e.tfinger.x, e.tfinger.y));
            return;
        case SDL_FINGERUP:
            if (int i = FingerIndex(e.tfinger.fingerId, false); i >= 0) {
                events.PointerUp(i, fromTouch(e.tfinger.x, e.tfinger.y));
                fingers_.erase(e.tfinger.fingerId);
            }
            return;
        case SDL_TEXTINPUT: events.TextInput(e.text.text); return;
        case SDL_KEYDOWN:
            switch (e.key.keysym.sym) {
                case SDLK_BACKSPACE: events.KeyDown(kKeyBackspace); return;
                case SDLK_RETURN:
                case SDLK_KP_ENTER: events.KeyDown(kKeyReturn); return;
                case SDLK_ESCAPE: events.KeyDown(kKeyEscape); return;
                default: return;
            }
        default: return;
    }
}

}  // namespace Engine
