#pragma once
// A clickable image: raises onClick when released over itself.
#include "engine/core/Event.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"

namespace Engine {

class Button : public Image, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    Event<> onClick;
    bool interactable = true;

    /// Raises onClick as a click would (tests, keyboard shortcuts).
    void Press();

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;
    void Paint(UiPainter& painter) const override;

private:
    bool held_ = false;
};

}  // namespace Engine
