#pragma once
// Routes pointer and keyboard input to UI elements. Input is queued by the window (or by a test)
// and handled in the device's input phase, so widgets change state at one place in the frame.
//
// A press goes to the topmost element under the pointer (pointer down); moving it further than
// `dragThreshold` begins a drag on the element's drag receiver, and every later move drags it;
// the release ends the drag, raises pointer up and, over the pressed object, a click. Each
// pointer is tracked on its own, so two thumbs can hold two joysticks at once.
//
// Pointer sources (keys, game controllers, replays) press widgets like a finger would: each input
// phase asks them for their pointer input after the platform's own is queued and the layout is
// current, so what they press is where it is drawn this frame.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Device.h"
#include "engine/ui/PointerEvents.h"

namespace Engine {

class Canvas;
class EventSystem;
class Graphic;

struct IPointerSource {
    virtual ~IPointerSource() = default;
    /// Queues this frame's pointer input (virtual pointer ids, see PointerEvents.h).
    virtual void QueuePointerInput(EventSystem& events) = 0;
};

class EventSystem {
public:
    float dragThreshold = 10;  ///< [Units: px]

    static EventSystem& Of(Device& device);

    // ---- input, queued until the next input phase ----
    void PointerDown(int pointerId, Vec2 position);
    void PointerMove(int pointerId, Vec2 position);
    void PointerUp(int pointerId, Vec2 position);
    void TextInput(std::string utf8);
    void KeyDown(int key);
    /// Registered sources are asked in the order they were added; remove one before it dies.
    void AddPointerSource(IPointerSource* source);
    void RemovePointerSource(IPointerSource* source);

    /// Handles the queued input (the input phase of the frame).
    void Process(Device& device);

    /// The topmost element under `position` and its canvas's event camera.
    struct Hit {
        Graphic* graphic = nullptr;
        Camera* camera = nullptr;
    };
    Hit Raycast(Device& device, Vec2 position) const;

    /// The element keyboard input goes to (an input field), or null.
    SceneObject* selected() const { return selected_.Get(); }
    void SetSelected(SceneObject* object);
    bool IsPointerDown(int pointerId) const { return pointers_.count(pointerId) > 0; }

private:
    enum class Kind { Down, Move, Up, Text, Key };
    struct Input {
        Kind kind;
        int pointerId = 0;
        Vec2 position{0, 0};
        std::string text;
        int key = 0;
    };
    void HandleDown(Device& device, int pointerId, Vec2 position);
    void HandleMove(int pointerId, Vec2 position);
    void HandleUp(Device& device, int pointerId, Vec2 position);
    void HandleKeyboard(const Input& input);

    std::deque<Input> queue_;
    std::vector<IPointerSource*> sources_;
    std::map<int, PointerEventData> pointers_;
    Handle<SceneObject> selected_;
};

/// The nearest object from `start` up through its parents with a component implementing `I`.
template <class I>
SceneObject* FindHandlerObject(SceneObject* start) {
    for (SceneObject* o = start; o; o = o->parent()) {
        for (const auto& c : o->components())
            if (c->enabled() && dynamic_cast<I*>(c.get())) return o;
    }
    return nullptr;
}

/// Calls `fn` on every enabled component of `object` implementing `I`; false when none.
template <class I, class Fn>
bool Execute(SceneObject* object, Fn&& fn) {
    if (!object || object->IsDestroyed() || !object->activeInHierarchy()) return false;
    bool any = false;
    std::vector<I*> targets;
    for (const auto& c : object->components())
        if (auto* h = dynamic_cast<I*>(c.get()); h && c->enabled()) targets.push_back(h);
    for (I* h : targets) {
        object->device().Guarded("UI event", object, [&] { fn(*h); });
        any = true;
    }
    return any;
}

}  // namespace Engine
