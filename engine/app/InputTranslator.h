#pragma once
// Turns SDL events into the event system's pointer and keyboard input: mouse and touch alike
// (touches by finger, so two thumbs are two pointers), positions in drawable pixels from the
// bottom-left corner. Keys, mouse buttons and game controllers also update the input state that
// game controls read.
#include <cstdint>
#include <map>

#include "engine/core/Transform.h"

union SDL_Event;

namespace Engine {

class EventSystem;
class InputState;

class InputTranslator {
public:
    /// `window` and `drawable` sizes convert window coordinates into surface pixels.
    void Translate(const SDL_Event& event, Vec2 window, Vec2 drawable, EventSystem& events, InputState& state);

private:
    int FingerIndex(int64_t finger, bool allocate);
    void TranslateKey(const SDL_Event& event, EventSystem& events, InputState& state);
    std::map<int64_t, int> fingers_;
};

}  // namespace Engine
