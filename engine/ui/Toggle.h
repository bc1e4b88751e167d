#pragma once
// An on/off switch: a click flips it and raises onValueChanged with the new state. The box is
// drawn at the left of the rectangle; a label is a child text.
#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace Engine {

class Toggle : public Graphic, public IPointerClickHandler {
public:
    Event<bool> onValueChanged;
    bool interactable = true;
    glm::vec4 checkColor{0.2f, 0.75f, 0.35f, 1};

    bool isOn() const { return isOn_; }
    /// Raises onValueChanged when the state changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }

    void OnPointerClick(PointerEventData& data) override;
    void Paint(UiPainter& painter) const override;

private:
    bool isOn_ = false;
};

}  // namespace Engine
