#pragma once
// Pointer event data and the handler interfaces widgets implement. The event system finds the
// topmost element under the pointer and hands each event to the nearest object, from that
// element up through its parents, that has a component implementing the event's interface.
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace Engine {

class Camera;

/// Id of the mouse pointer; touches use their finger index (0, 1, ...).
constexpr int kMousePointerId = -1;
/// Pointers that no hand holds (keys, game controllers, replays) take ids from this one down.
constexpr int kFirstVirtualPointerId = -2;

struct PointerEventData {
    int pointerId = kMousePointerId;
    Vec2 position{0, 0};       ///< [Units: px] from the bottom-left of the screen
    Vec2 delta{0, 0};          ///< [Units: px] movement since the previous event of this pointer
    Vec2 pressPosition{0, 0};  ///< where the pointer went down
    /// The camera of the canvas that was pressed; null for screen-space canvases.
    Camera* pressEventCamera = nullptr;
    bool dragging = false;
    Handle<SceneObject> pointerPress;  ///< receiver of down/up/click
    Handle<SceneObject> pointerDrag;   ///< receiver of the drag events
    Handle<SceneObject> pressedElement;  ///< the topmost element under the press
};

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
/// Released over the object it was pressed on.
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
/// Keyboard input for the selected element (input fields).
struct ITextInputHandler {
    virtual ~ITextInputHandler() = default;
    virtual void OnTextInput(std::string_view utf8) = 0;
    virtual void OnKey(int key) = 0;  ///< one of the Key values below
    virtual void OnDeselect() = 0;
};

enum Key : int { kKeyBackspace = 8, kKeyReturn = 13, kKeyEscape = 27 };

}  // namespace Engine
