/*
 * Queues raw pointer and keyboard input and turns it into handler calls on UI objects. Process
 * refreshes the layouts, lets the pointer sources add their input, then empties the queue in
 * order. A press fixes which objects receive the release and the drag, and that record lives in
 * `pointers_` until the pointer goes up. Text and keys go to the selected object, which a press
 * elsewhere deselects.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerCapture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace Engine {

EventSystem& EventSystem::Of(Device& device) { return device.Local<EventSystem>(); }

void EventSystem::PointerDown(int pointerId, Vec2 position) { queue_.push_back({Kind::Down, pointerId, position}); }
void EventSystem::PointerMove(int pointerId, Vec2 position) { queue_.push_back({Kind::Move, pointerId, position}); }
void EventSystem::PointerUp(int pointerId, Vec2 position) { queue_.push_back({Kind::Up, pointerId, position}); }
void EventSystem::TextInput(std::string utf8) { queue_.push_back({Kind::Text, 0, {}, std::move(utf8)}); }
void EventSystem::KeyDown(int key) { queue_.push_back({Kind::Key, 0, {}, {}, key}); }

void EventSystem::AddPointerSource(IPointerSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}
void EventSystem::RemovePointerSource(IPointerSource* source) { std::erase(sources_, source); }

void EventSystem::Process(Device& device) {
    // Layout comes first, so that hit tests use rectangles for the current screen size.
    for (Canvas* c : CanvasRegistry::Of(device).canvases) c->UpdateLayout();
    // Iterates over a copy, since a source may add or remove sources while it runs. The search
    // below skips one that has been removed meanwhile.
    for (IPointerSource* source : std::vector<IPointerSource*>(sources_)) {
        if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) continue;  // removed by another
        device.Guarded("Pointer source", nullptr, [&] { source->QueuePointerInput(*this); });
    }
    while (!queue_.empty()) {
        // Taken out of the queue before dispatch, because handlers may queue more input. Such
        // input is still handled in this same call.
        const Input input = std::move(queue_.front());
        queue_.pop_front();
        switch (input.kind) {
            case Kind::Down: HandleDown(device, input.pointerId, input.position); break;
            case Kind::Move: HandleMove(input.pointerId, input.position); break;
            case Kind::Up: HandleUp(device, input.pointerId, input.position); break;
            case Kind::Text:
            case Kind::Key: HandleKeyboard(input); break;
        }
    }
}

// Walks canvases and graphics against the drawing order, so the first hit is the topmost one. The
// hit carries the camera it was tested with, which the press record keeps.
EventSystem::Hit EventSystem::Raycast(Device& device, Vec2 position) const {
    const auto canvases = CanvasRegistry::Of(device).InDrawingOrder();
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
        Camera* camera = (*c)->eventCamera();
        // Without a camera, a screen position cannot be projected onto a canvas in the world.
        if ((*c)->renderMode == CanvasRenderMode::WorldSpace && !camera) continue;
        const auto graphics = (*c)->GraphicsInOrder();
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
            if (!(*g)->raycastTarget) continue;
            const RectTransform* rt = (*g)->rectTransform();
            Vec2 local;
            // Being inside the rectangle is not enough; the graphic's own HitTest has the last
            // word.
            if (rt && ScreenPointToLocalPointInRectangle(*rt, position, camera, local) && (*g)->HitTest(local))
                return Hit{*g, camera};
        }
    }
    return {};
}

void EventSystem::SetSelected(SceneObject* object) {
    SceneObject* old = selected_.Get();
    if (old == object) return;
    // Changed before the callback, so OnDeselect already sees the new selection.
    selected_ = object;
    if (old) Execute<ITextInputHandler>(old, [](ITextInputHandler& h) { h.OnDeselect(); });
}

void EventSystem::HandleDown(Device& device, int pointerId, Vec2 position) {
    // A second press with the same id first finishes the old one, so its handlers still receive
    // their release and any end of drag.
    if (pointers_.count(pointerId)) HandleUp(device, pointerId, position);  // a lost release
    // an open list (a drop-down's options) takes the next press wherever it lands
    if (auto* capture = PointerCaptureOf(device)) {
        // A consumed press leaves no pointer record, so its later moves and release are ignored.
        if (capture->CapturePointerDown(position)) return;
    }
    PointerEventData data;
    data.pointerId = pointerId;
    data.position = data.pressPosition = position;
    const Hit hit = Raycast(device, position);
    data.pressEventCamera = hit.camera;
    SceneObject* element = hit.graphic ? &hit.graphic->gameObject() : nullptr;
    data.pressedElement = element;
    // Prefers an object that handles presses, then one for clicks, then one for releases. A purely
    // clickable element thus still becomes the press target, which HandleUp needs for its click
    // test.
    SceneObject* press = FindHandlerObject<IPointerDownHandler>(element);
    if (!press) press = FindHandlerObject<IPointerClickHandler>(element);
    if (!press) press = FindHandlerObject<IPointerUpHandler>(element);
    data.pointerPress = press;
    data.pointerDrag = FindHandlerObject<IDragHandler>(element);
    // Pressing the selected object keeps the selection; pressing another one or empty space clears
    // it.
    if (selected() && selected() != press) SetSelected(nullptr);
    // Stored before the callback, and handed over by reference, so changes a handler makes carry
    // over to later moves and the release.
    auto& stored = pointers_[pointerId] = data;
    Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(stored); });
}

void EventSystem::HandleMove(int pointerId, Vec2 position) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;  // hovering is of no interest
    PointerEventData& data = it->second;
    data.delta = position - data.position;
    data.position = position;
    SceneObject* drag = data.pointerDrag.Get();
    if (!drag) return;
    // With a threshold of 10, a press at (0, 0) moved to (6, 8) has length 10 and starts the drag.
    // Distance counts from the press, not from the last move, so slow motion adds up. Once begun,
    // the drag continues even if the pointer returns.
    if (!data.dragging && glm::length(position - data.pressPosition) >= dragThreshold) {
        data.dragging = true;
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
    }
    // The move that begins a drag also delivers its first OnDrag.
    if (data.dragging) Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::HandleUp(Device& device, int pointerId, Vec2 position) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;
    // Works on a copy with the record already erased, so handlers can start a new press with this
    // id without disturbing the release.
    PointerEventData data = it->second;
    pointers_.erase(it);
    data.delta = position - data.position;
    data.position = position;
    SceneObject* press = data.pointerPress.Get();
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // Cast after OnPointerUp, so the click test sees whatever that handler showed or hid.
    const Hit hit = Raycast(device, position);
    SceneObject* under = FindHandlerObject<IPointerClickHandler>(hit.graphic ? &hit.graphic->gameObject() : nullptr);
    // A click needs the release over the same click handler that took the press. A drag does not
    // prevent it, and the click comes before OnEndDrag.
    if (press && under == press)
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    if (data.dragging)
        Execute<IEndDragHandler>(data.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(data); });
}

// Input without a selected object is dropped, not kept for a later selection.
void EventSystem::HandleKeyboard(const Input& input) {
    SceneObject* target = selected();
    if (!target) return;
    if (input.kind == Kind::Text) Execute<ITextInputHandler>(target, [&](ITextInputHandler& h) { h.OnTextInput(input.text); });
    else Execute<ITextInputHandler>(target, [&](ITextInputHandler& h) { h.OnKey(input.key); });
}

}  // namespace Engine
