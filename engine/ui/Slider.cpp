/*
 * Keeps a number within a range, takes it from the pointer's horizontal position and draws it as a
 * filled bar with a knob. Press and drag both go through SetFromPointer to SetValue, which clamps
 * and raises the event only on a real change. Paint reads the value back through normalizedValue.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiPainter.h"

namespace Engine {

// The ends may be given in either order, but std::clamp needs the lower one first. NaN is replaced
// beforehand because clamp would let it through.
float Slider::Clamp(float v) const {
    if (std::isnan(v)) v = minValue;
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    v = Clamp(v);
    if (v == value_) return;
    value_ = v;
    onValueChanged.Invoke(v);
}

void Slider::SetRange(float minimum, float maximum) {
    minValue = minimum;
    maxValue = maximum;
    // Fits the current value to the new range: 8 under a new range of 0..5 becomes 5 and raises
    // the event.
    SetValue(value_);
}

float Slider::normalizedValue() const {
    // Equal ends would divide by zero. A reversed range works: 7.5 between 10 and 0 gives -2.5 /
    // -10 = 0.25.
    if (maxValue == minValue) return 0;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetFromPointer(const PointerEventData& data) {
    const RectTransform* rt = rectTransform();
    Vec2 local;
    if (!interactable || !rt || !ScreenPointToLocalPointInRectangle(*rt, data.position, data.pressEventCamera, local)) return;
    const Rect r = rt->rect();
    if (r.width <= 0) return;
    // Dragging past an edge holds the end value. With r.x -100, width 200 and local.x -50, t is
    // 0.25, which on 0..10 sets 2.5.
    const float t = std::clamp((local.x - r.x) / r.width, 0.0f, 1.0f);
    SetValue(minValue + t * (maxValue - minValue));
}

void Slider::OnPointerDown(PointerEventData& data) { SetFromPointer(data); }
void Slider::OnDrag(PointerEventData& data) { SetFromPointer(data); }

void Slider::Paint(UiPainter& painter) const {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect area = rt->rect();
    const float barHeight = area.height * std::clamp(trackHeight, 0.0f, 1.0f);
    const Rect r{area.x, area.y + (area.height - barHeight) * 0.5f, area.width, barHeight};
    painter.FillRounded(*rt, r, color, cornerRadius);
    const float t = normalizedValue();
    // The radius stays within half the fill's width, so a 10 unit fill is rounded by at most 5.
    if (t > 0) painter.FillRounded(*rt, Rect{r.x, r.y, r.width * t, r.height}, fillColor, std::min(cornerRadius, r.width * t * 0.5f));
    if (showHandle && interactable) {
        // a round knob as tall as the touch area on rounded bars, a tab a little taller than the bar otherwise
        const float h = cornerRadius > 0 ? std::max(area.height, r.height * 1.3f) : r.height * 1.3f;
        const float w = cornerRadius > 0 ? h : r.height * 0.6f;
        painter.FillRounded(*rt, Rect{r.x + r.width * t - w * 0.5f, area.y + (area.height - h) * 0.5f, w, h}, handleColor,
                            cornerRadius > 0 ? w * 0.5f : 0);
    }
}

}  // namespace Engine
