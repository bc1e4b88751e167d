/*
 * Builds its panel once, on Awake or the first Show, and reuses it for later messages; only the
 * buttons are remade. A click and Choose both end in Answered, which hides the panel and calls the
 * stored callback.
 */
#include "engine/ui/MessageBox.h"

#include "engine/core/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"

namespace Engine {

MessageBox* MessageBox::Find(std::string_view objectName) {
    SceneObject* obj = Device::Current().FindObject(objectName);
    return obj ? obj->GetComponent<MessageBox>() : nullptr;
}

void MessageBox::Awake() { Build(); }

void MessageBox::Build() {
    if (panel_) return;
    const UiFactory::Modal modal = UiFactory::CreateModal(gameObject(), Vec2(640, 360));
    panel_ = modal.panel;
    Image& box = *modal.box;
    title_ = &UiFactory::CreateText(box.gameObject(), "Title", UiLayout{Vec2(0, 1), Vec2(1, 1), Vec2(0.5f, 1), Vec2(-40, 60), Vec2(0, -16)}, "", 36);
    title_->alignment = TextAnchor::MiddleCenter;
    title_->color = glm::vec4(0.1f, 0.1f, 0.1f, 1);
    // In a box 360 high this is 180 high and centred 10 above the middle, from 100 to 280, which
    // clears the button row (20 to 90) and the title (284 to 344).
    text_ = &UiFactory::CreateText(box.gameObject(), "Text", UiLayout{Vec2(0), Vec2(1), Vec2(0.5f), Vec2(-40, -180), Vec2(0, 10)}, "", 28);
    text_->alignment = TextAnchor::MiddleCenter;
    text_->color = glm::vec4(0.15f, 0.15f, 0.15f, 1);
    buttonRow_ = &UiFactory::CreateElement(box.gameObject(), "Buttons", UiLayout{Vec2(0, 0), Vec2(1, 0), Vec2(0.5f, 0), Vec2(-40, 70), Vec2(0, 20)}).gameObject();
    panel_->SetActive(false);
}

void MessageBox::Show(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                      Answer answer) {
    Build();
    title_->text = title;
    text_->text = text;
    for (Button* b : buttons_) device().Destroy(b->gameObject());
    buttons_.clear();
    labels_ = buttons;
    answer_ = std::move(answer);
    const float n = static_cast<float>(std::max<size_t>(buttons.size(), 1));
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Each button gets an equal share of the row: the second of three spans 1/3 to 2/3. The
        // size of -16 takes 8 units off either side, leaving 16 between neighbours.
        const float left = static_cast<float>(i) / n, right = static_cast<float>(i + 1) / n;
        UiLayout layout{Vec2(left, 0), Vec2(right, 1), Vec2(0.5f), Vec2(-16, 0), Vec2(0)};
        Button& b = UiFactory::CreateButton(*buttonRow_, buttons[i], layout, buttons[i]);
        if (Text* t = b.gameObject().GetComponentInChildren<Text>(true)) t->fontSize = 28;
        const std::string label = buttons[i];
        b.onClick.Subscribe([this, label] { Answered(label); });
        buttons_.push_back(&b);
    }
    panel_->SetActive(true);
}

bool MessageBox::Choose(const std::string& button) {
    if (!isShown()) return false;
    // With equal labels the first one matches; the callback gets only the label, so it could not
    // tell them apart anyway.
    for (const auto& l : labels_)
        if (l == button) {
            Answered(l);
            return true;
        }
    return false;
}

void MessageBox::Answered(const std::string& label) {
    // The callback is taken out and the box hidden before it runs, so it may call Show for a
    // follow-up message. Hiding or clearing afterwards would close that message or drop its
    // answer.
    Answer answer = std::move(answer_);
    answer_ = nullptr;
    Hide();
    if (answer) answer(label);
}

void MessageBox::Hide() {
    if (panel_) panel_->SetActive(false);
}

bool MessageBox::isShown() const { return panel_ && panel_->activeSelf(); }
std::string MessageBox::title() const { return title_ ? title_->text : std::string(); }
std::string MessageBox::text() const { return text_ ? text_->text : std::string(); }
std::vector<std::string> MessageBox::buttonLabels() const { return labels_; }

}  // namespace Engine
