#pragma once
// A one-line text entry. A click selects it for keyboard input; typing raises onValueChanged,
// Return, Escape or a press elsewhere ends the edit and raises onEndEdit. Control characters
// are never taken in, and characterLimit counts characters, not bytes.
#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace Engine {

class InputField : public Graphic, public IPointerClickHandler, public ITextInputHandler {
public:
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;
    int characterLimit = 0;  ///< 0: no limit
    bool interactable = true;
    std::string placeholder;
    float fontSize = 24;
    glm::vec4 textColor{0.1f, 0.1f, 0.1f, 1};

    const std::string& text() const { return text_; }
    /// Raises onValueChanged when the text changes (cut to the limit).
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    bool isFocused() const { return focused_; }

    void OnPointerClick(PointerEventData& data) override;
    void OnTextInput(std::string_view utf8) override;
    void OnKey(int key) override;
    void OnDeselect() override;
    void Paint(UiPainter& painter) const override;

private:
    std::string Limit(std::string text) const;
    std::string text_;
    bool focused_ = false;
};

}  // namespace Engine
