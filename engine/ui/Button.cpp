/*
 * Turns pointer events into onClick and tints the image by state, with the disabled tint taking
 * precedence over the held one.
 */
#include "engine/ui/Button.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiPainter.h"

namespace Engine {

void Button::Press() {
    // Real clicks pass through here too, so a button disabled between press and release stays
    // silent.
    if (interactable && isActiveAndEnabled()) onClick.Invoke();
}

void Button::OnPointerDown(PointerEventData&) { held_ = interactable; }
void Button::OnPointerUp(PointerEventData&) { held_ = false; }
void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Paint(UiPainter& painter) const {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    glm::vec4 tint = color;
    if (!interactable) tint *= glm::vec4(0.6f, 0.6f, 0.6f, 0.7f);
    else if (held_) tint *= glm::vec4(0.75f, 0.75f, 0.75f, 1);
    // A sprite fills the plain rectangle; cornerRadius counts only without one.
    if (sprite)
        painter.Fill(*rt, rt->rect(), tint, sprite->texture);
    else
        painter.FillRounded(*rt, rt->rect(), tint, cornerRadius);
}

}  // namespace Engine
