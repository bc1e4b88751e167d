#pragma once
// An on-screen joystick of the HUD: receives the pointer events of its own rectangle, moves a
// thumb graphic inside a circle of `radius` and publishes a direction of length at most 1 to
// its subscribers. With `StationaryThumb` set the thumb never moves and the joystick is a button.
//
// Events (each calls its handlers in the order they subscribed; Subscribe returns the id that
// Unsubscribe takes):
//   onDragBegin    a drag starts
//   onDrag         every frame while a drag lasts, with `position`
//   onDownPointer  a pointer goes down on the joystick
//   onDragEnd      a drag ends, or the joystick is released by code (OnEndDrag with no data)
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Transform.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace Ruckmoor {

class UIJoystick : public Engine::Component,
                   public Engine::IPointerDownHandler,
                   public Engine::IBeginDragHandler,
                   public Engine::IDragHandler,
                   public Engine::IEndDragHandler {
public:
    Engine::Event<> onDragBegin;
    Engine::Event<Engine::Vec2> onDrag;
    Engine::Event<> onDownPointer;
    Engine::Event<> onDragEnd;
    bool StationaryThumb = false;
    Engine::Handle<Engine::SceneObject> target;  ///< the thumb graphic, a child of this rectangle
    float radius = 50;                           ///< [Units: local units of this rectangle]
    Engine::Vec2 position{0, 0};                 ///< the current output, length at most 1
    bool isDragging = false;
    Engine::Handle<Engine::RectTransform> thumb;  ///< the rectangle of `target`, from the first frame

    /// The damping of the output for a radius: 1 above 2, 0 from 1 to 2, below 0.5 under 1.
    static float RadiusFactor(float radius);

    void OnBeginDrag(Engine::PointerEventData& data) override;
    void OnDrag(Engine::PointerEventData& data) override;
    void OnEndDrag(Engine::PointerEventData& data) override;
    /// Releases the joystick by code (a respawn lets go of both sticks).
    void OnEndDrag();
    void OnPointerDown(Engine::PointerEventData& data) override;

    void Start() override;
    void Update() override;

    /// Scene loader: {"type": "UIJoystick", "radius": 50, "StationaryThumb": false,
    ///                "target": "HUD/Controls/MoveStick/Thumb"} (target: the child "Thumb" when absent).
    static void RegisterComponent();
};

}  // namespace Ruckmoor
