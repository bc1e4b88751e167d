/*
 * Holds an on/off state that clicks flip through SetIsOn, which raises the event only on a real
 * change, and paints it as a box with an inner mark.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiPainter.h"

namespace Engine {

void Toggle::SetIsOn(bool on) {
    if (isOn_ == on) return;
    isOn_ = on;
    onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (interactable) SetIsOn(!isOn_);
}

void Toggle::Paint(UiPainter& painter) const {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    const Rect box{r.x, r.y, r.height, r.height};
    painter.FillRounded(*rt, box, color, cornerRadius);
    if (isOn_) {
        // A fifth is left free on each side: height 40 gives an inset of 8 and a mark of 24.
        const float inset = r.height * 0.2f;
        painter.FillRounded(*rt, Rect{box.x + inset, box.y + inset, box.width - 2 * inset, box.height - 2 * inset}, checkColor,
                            cornerRadius * 0.6f);
    }
}

}  // namespace Engine
