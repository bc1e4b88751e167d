#include "engine/ui/InputField.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiPainter.h"

namespace Engine {

namespace {
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t CountCharacters(const std::string& s) {
    size_t n = 0;
    for (char c : s) n += !IsContinuation(c);
    return n;
}

std::string WithoutControls(std::string_view s) {
    std::string out;
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    return out;
}
}  // namespace

std::string InputField::Limit(std::string text) const {
    if (characterLimit <= 0) return text;
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsContinuation(text[i])) continue;
        if (++chars > static_cast<size_t>(characterLimit)) return text.substr(0, i);
    }
    return text;
}

void InputField::SetText(std::string text) {
    text = Limit(WithoutControls(text));
    if (text == text_) return;
    text_ = std::move(text);
    onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string text) { text_ = Limit(WithoutControls(text)); }

void InputField::OnPointerClick(PointerEventData&) {
    if (!interactable) return;
    focused_ = true;
    EventSystem::Of(device()).SetSelected(&gameObject());
}

void InputField::OnTextInput(std::string_view utf8) {
    if (!focused_) return;
    if (characterLimit > 0 && CountCharacters(text_) >= static_cast<size_t>(characterLimit)) return;
    SetText(text_ + std::string(utf8));
}

void InputField::OnKey(int key) {
    if (!focused_) return;
    if (key == kKeyBackspace && !text_.empty()) {
        size_t cut = text_.size() - 1;
        while (cut > 0 && IsContinuation(text_[cut])) --cut;
        SetText(text_.substr(0, cut));
    } else if (key == kKeyReturn || key == kKeyEscape) {
        EventSystem::Of(device()).SetSelected(nullptr);
    }
}

void InputField::OnDeselect() {
    if (!focused_) return;
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::Paint(UiPainter& painter) const {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    painter.FillRounded(*rt, r, color, cornerRadius);
    const float pad = r.height * 0.2f;
    const Rect inner{r.x + pad, r.y, r.width - 2 * pad, r.height};
    if (text_.empty() && !focused_) {
        painter.DrawText(*rt, inner, {TextLine{{{placeholder, textColor * glm::vec4(1, 1, 1, 0.5f)}}}}, fontSize,
                         TextAnchor::MiddleLeft);
        return;
    }
    painter.DrawText(*rt, inner, {TextLine{{{text_ + (focused_ ? "|" : ""), textColor}}}}, fontSize, TextAnchor::MiddleLeft);
}

}  // namespace Engine
