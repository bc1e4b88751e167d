/*
 * Holds a chosen index and an open or closed list, which is painted as an overlay below the field.
 * Opening takes the device's pointer capture, so the next press arrives in CapturePointerDown
 * before normal hit testing, and closing gives it back. Hit testing and painting use the same row
 * geometry and must change together.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiPainter.h"

namespace Engine {

// An empty list gives 0, as std::clamp needs an upper bound no lower than its lower one.
int Dropdown::Clamp(int index) const {
    if (options.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValue(int index) {
    index = Clamp(index);
    if (index == value_) return;
    // Stored before the event, so listeners that read value() see the new choice.
    value_ = index;
    onValueChanged.Invoke(index);
}

// Options may have been replaced since the value was set, so the index is checked again.
std::string Dropdown::captionText() const {
    return value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[value_] : std::string();
}

void Dropdown::Show() {
    if (!interactable || options.empty()) return;
    expanded_ = true;
    SetPointerCapture(device(), this);
}

void Dropdown::Hide() {
    // Without this test, hiding a closed list would clear a capture that another element holds.
    if (!expanded_) return;
    expanded_ = false;
    SetPointerCapture(device(), nullptr);
}

// A disabled drop-down must not keep swallowing presses.
void Dropdown::OnDisable() { Hide(); }

void Dropdown::OnPointerClick(PointerEventData&) { expanded_ ? Hide() : Show(); }

bool Dropdown::CapturePointerDown(Vec2 screen) {
    const RectTransform* rt = rectTransform();
    const Canvas* canvas = rt ? rt->canvas() : nullptr;
    Vec2 local;
    int row = -1;
    if (canvas && ScreenPointToLocalPointInRectangle(*rt, screen, canvas->eventCamera(), local)) {
        const Rect r = rt->rect();
        // Rows count downwards from the field's lower edge: with a height of 40, a press 50 below
        // it gives 50 / 40 = 1.25, so row 1. A press on the field itself picks no row and just
        // closes the list.
        if (local.x >= r.x && local.x <= r.x + r.width && local.y < r.y && r.height > 0)
            row = static_cast<int>(std::floor((r.y - local.y) / r.height));
    }
    // Closes first, so onValueChanged listeners find the list shut and the capture released.
    Hide();
    if (row >= 0 && row < static_cast<int>(options.size())) SetValue(row);
    // Reports the press as used. The event system then records no pointer for it, so its release
    // cannot click the field and reopen the list.
    return true;
}

void Dropdown::Paint(UiPainter& painter) const {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    painter.FillRounded(*rt, r, color, cornerRadius);
    const float pad = r.height * 0.2f;
    painter.DrawText(*rt, Rect{r.x + pad, r.y, r.width - 2 * pad, r.height}, {TextLine{{{captionText(), textColor}}}},
                     fontSize, TextAnchor::MiddleLeft);
    painter.DrawText(*rt, Rect{r.x + pad, r.y, r.width - 2 * pad, r.height}, {TextLine{{{expanded_ ? "\u25B2" : "\u25BC", textColor}}}},
                     fontSize, TextAnchor::MiddleRight);
}

void Dropdown::PaintOverlay(UiPainter& painter) const {
    const RectTransform* rt = rectTransform();
    const Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!expanded_ || !canvas) return;
    painter.BeginCanvas(*canvas);
    const Rect r = rt->rect();
    for (size_t i = 0; i < options.size(); ++i) {
        // Row 0 touches the field's lower edge and row i starts i heights further down.
        const Rect row{r.x, r.y - r.height * static_cast<float>(i + 1), r.width, r.height};
        const bool chosen = static_cast<int>(i) == value_;
        painter.Fill(*rt, row, chosen ? glm::vec4(0.8f, 0.88f, 1, 1) : glm::vec4(0.95f, 0.95f, 0.95f, 1));
        painter.DrawText(*rt, Rect{row.x + r.height * 0.2f, row.y, row.width, row.height},
                         {TextLine{{{options[i], textColor}}}}, fontSize, TextAnchor::MiddleLeft);
    }
}

}  // namespace Engine
