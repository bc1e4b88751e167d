#pragma once
// A horizontal bar with a value between minValue and maxValue (left to right). Pressing or
// dragging sets the value from the pointer; onValueChanged is raised whenever the value changes,
// from the pointer or from code.
#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace Engine {

class Slider : public Graphic, public IPointerDownHandler, public IDragHandler {
public:
    Event<float> onValueChanged;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    /// False for bars that only show a value (health, team sizes).
    bool interactable = true;
    glm::vec4 fillColor{0.3f, 0.8f, 0.3f, 1};
    glm::vec4 handleColor{1, 1, 1, 1};
    bool showHandle = true;
    /// [Limit: 0..1] height of the drawn bar as a part of the rectangle's, which stays the touch
    /// area: a thin bar that is still easy to hit.
    float trackHeight = 1;

    float value() const { return value_; }
    /// Clamped to the range (and rounded for whole numbers); raises onValueChanged on a change.
    void SetValue(float v);
    void SetValueWithoutNotify(float v) { value_ = Clamp(v); }
    /// 0 at minValue, 1 at maxValue.
    float normalizedValue() const;
    void SetRange(float minimum, float maximum);

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void Paint(UiPainter& painter) const override;

private:
    float Clamp(float v) const;
    void SetFromPointer(const PointerEventData& data);

    float value_ = 0;
};

}  // namespace Engine
