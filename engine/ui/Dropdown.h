#pragma once
// A choice of one option from a list. A click opens the list below the field; the next press
// picks the option under it (raising onValueChanged when the choice changes) or, elsewhere,
// closes the list without a choice.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerCapture.h"
#include "engine/ui/PointerEvents.h"

namespace Engine {

class Dropdown : public Graphic, public IPointerClickHandler, public IPointerCapture {
public:
    Event<int> onValueChanged;
    std::vector<std::string> options;
    bool interactable = true;
    float fontSize = 24;
    glm::vec4 textColor{0.1f, 0.1f, 0.1f, 1};

    int value() const { return value_; }
    /// Limited to the options' indices; raises onValueChanged on a change.
    void SetValue(int index);
    void SetValueWithoutNotify(int index) { value_ = Clamp(index); }
    bool expanded() const { return expanded_; }
    void Show();
    void Hide();
    /// The caption shown in the field: the chosen option's text.
    std::string captionText() const;

    void OnPointerClick(PointerEventData& data) override;
    bool CapturePointerDown(Vec2 screen) override;
    void PaintOverlay(UiPainter& painter) const override;
    void Paint(UiPainter& painter) const override;
    void OnDisable() override;

private:
    int Clamp(int index) const;
    int value_ = 0;
    bool expanded_ = false;
};

}  // namespace Engine
