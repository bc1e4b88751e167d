/*
 * Builds a hidden panel with two buttons once, from Awake or the first Show, and afterwards only
 * switches it on and off. Both buttons end in Hide.
 */
#include "engine/ui/RateUsDialog.h"

#include "engine/core/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LinkOpener.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"

namespace Engine {

RateUsDialog* RateUsDialog::Find(std::string_view objectName) {
    SceneObject* obj = Device::Current().FindObject(objectName);
    return obj ? obj->GetComponent<RateUsDialog>() : nullptr;
}

void RateUsDialog::Awake() { Build(); }

void RateUsDialog::Build() {
    // The panel doubles as the built mark; a second build would add another panel and more
    // handlers.
    if (panel_) return;
    const UiFactory::Modal modal = UiFactory::CreateModal(gameObject(), Vec2(560, 300));
    panel_ = modal.panel;
    Image& box = *modal.box;
    // In a box 300 high the text gets the upper 60 percent less 20, from 130 to 290, above the
    // buttons centred at 60.
    Text& text = UiFactory::CreateText(box.gameObject(), "Text", UiLayout{Vec2(0, 0.4f), Vec2(1, 1), Vec2(0.5f), Vec2(-40, -20), Vec2(0)},
                                       "Enjoying the game?\nPlease rate it!", 32);
    text.alignment = TextAnchor::MiddleCenter;
    text.color = glm::vec4(0.1f, 0.1f, 0.1f, 1);
    Button& rate = UiFactory::CreateButton(box.gameObject(), "Rate", UiLayout::At(Vec2(0.3f, 0.2f), Vec2(200, 70)), "Rate");
    rate.onClick.Subscribe([this] {
        // The result is ignored because OpenURL logs a refusal or failure itself; the dialog
        // closes either way.
        if (!storeUrl.empty()) OpenURL(device(), storeUrl);
        Hide();
    });
    Button& later = UiFactory::CreateButton(box.gameObject(), "Later", UiLayout::At(Vec2(0.7f, 0.2f), Vec2(200, 70)), "Later");
    later.onClick.Subscribe([this] { Hide(); });
    panel_->SetActive(false);
}

bool RateUsDialog::IsVisible() const { return panel_ && panel_->activeSelf(); }

void RateUsDialog::Show() {
    Build();
    panel_->SetActive(true);
}

void RateUsDialog::Hide() {
    if (panel_) panel_->SetActive(false);
}

}  // namespace Engine
