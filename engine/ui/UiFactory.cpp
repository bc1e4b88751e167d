/*
 * Builds UI objects from code, each with a RectTransform and, for widgets, the component on top.
 * The widget builders go through AddWidget to CreateElement, which makes a new child of the parent
 * and applies the layout; the builder then sets colours and the starting state. Text sizes in
 * buttons, toggles, dropdowns and input fields come from layout.size.y, so those layouts need a
 * real height there, not one stretched by anchors. Starting values are set without notification.
 */
#include "engine/ui/UiFactory.h"

#include "engine/core/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace Engine {

namespace UiFactory {

namespace {
// The rectangle is created and laid out before the component is added, so T finds it in place.
template <class T>
T& AddWidget(SceneObject& parent, const std::string& name, const UiLayout& layout) {
    RectTransform& rt = CreateElement(parent, name, layout);
    return rt.gameObject().AddComponent<T>();
}
const glm::vec4 kFieldColor{0.96f, 0.96f, 0.94f, 1};
}  // namespace

Canvas& CreateCanvas(Device& device, const std::string& name, Vec2 referenceResolution) {
    SceneObject& obj = device.CreateObject(name);
    obj.AddComponent<RectTransform>();
    auto& canvas = obj.AddComponent<Canvas>();
    canvas.referenceResolution = referenceResolution;
    // Laid out once the reference resolution is set, so the canvas is ready before the caller adds
    // children.
    canvas.UpdateLayout();
    return canvas;
}

Canvas& CreateWorldCanvas(SceneObject& parent, const std::string& name, Vec2 size, float scale) {
    SceneObject& obj = parent.device().CreateObject(name, &parent);
    auto& rt = obj.AddComponent<RectTransform>();
    rt.SetSizeDelta(size);
    // The scale sits on the transform, so children keep working in canvas units: a size of 200 at
    // scale 0.01 is 2 world units wide under an unscaled parent.
    obj.transform().SetLocalScale(Vec3(scale));
    auto& canvas = obj.AddComponent<Canvas>();
    canvas.renderMode = CanvasRenderMode::WorldSpace;
    return canvas;
}

// Makes a new object on each call; an existing child of the same name is not looked for or reused.
RectTransform& CreateElement(SceneObject& parent, const std::string& name, const UiLayout& layout) {
    SceneObject& obj = parent.device().CreateObject(name, &parent);
    auto& rt = obj.AddComponent<RectTransform>();
    rt.Set(layout.anchorMin, layout.anchorMax, layout.pivot, layout.size, layout.position);
    return rt;
}

Image& CreateImage(SceneObject& parent, const std::string& name, const UiLayout& layout, glm::vec4 color,
                   const std::string& spriteName) {
    auto& image = AddWidget<Image>(parent, name, layout);
    image.color = color;
    // An unknown name leaves the sprite null without an error, unlike the scene loader, which
    // throws. Check image.sprite where the picture matters.
    if (!spriteName.empty()) image.sprite = SpriteLibrary::Of(parent.device()).Find(spriteName);
    return image;
}

Text& CreateText(SceneObject& parent, const std::string& name, const UiLayout& layout, const std::string& text,
                 float fontSize) {
    auto& t = AddWidget<Text>(parent, name, layout);
    t.text = text;
    t.fontSize = fontSize;
    return t;
}

Button& CreateButton(SceneObject& parent, const std::string& name, const UiLayout& layout, const std::string& label) {
    auto& button = AddWidget<Button>(parent, name, layout);
    button.color = glm::vec4(0.22f, 0.42f, 0.72f, 1);
    // Half the button's height as font size: a 60 high button gets a label of 30.
    auto& text = CreateText(button.gameObject(), "Text", UiLayout::Stretch(), label, layout.size.y * 0.5f);
    text.alignment = TextAnchor::MiddleCenter;
    return button;
}

Slider& CreateSlider(SceneObject& parent, const std::string& name, const UiLayout& layout, float minValue,
                     float maxValue, float value) {
    auto& slider = AddWidget<Slider>(parent, name, layout);
    slider.color = glm::vec4(0.15f, 0.15f, 0.15f, 0.8f);
    // The range has to come first, because the value is clamped to it: 50 on a slider still at its
    // default 0..1 would be cut to 1.
    slider.SetRange(minValue, maxValue);
    slider.SetValueWithoutNotify(value);
    return slider;
}

Toggle& CreateToggle(SceneObject& parent, const std::string& name, const UiLayout& layout, const std::string& label,
                     bool isOn) {
    auto& toggle = AddWidget<Toggle>(parent, name, layout);
    toggle.color = kFieldColor;
    toggle.SetIsOnWithoutNotify(isOn);
    // The label starts 1.3 heights from the left, clear of the square box, and ends at the
    // toggle's right edge. At height 40 that is a start at 52 and a font size of 28.
    auto& text = CreateText(toggle.gameObject(), "Label",
                            UiLayout{Vec2(0), Vec2(1), Vec2(0.5f), Vec2(-layout.size.y * 1.3f, 0), Vec2(layout.size.y * 0.65f, 0)},
                            label, layout.size.y * 0.7f);
    text.alignment = TextAnchor::MiddleLeft;
    return toggle;
}

Dropdown& CreateDropdown(SceneObject& parent, const std::string& name, const UiLayout& layout,
                         std::vector<std::string> options, int value) {
    auto& drop = AddWidget<Dropdown>(parent, name, layout);
    drop.color = kFieldColor;
    drop.options = std::move(options);
    // A 40 high dropdown gets text of size 22, leaving room above and below.
    drop.fontSize = layout.size.y * 0.55f;
    drop.SetValueWithoutNotify(value);
    return drop;
}

InputField& CreateInputField(SceneObject& parent, const std::string& name, const UiLayout& layout,
                             const std::string& placeholder) {
    auto& field = AddWidget<InputField>(parent, name, layout);
    field.color = kFieldColor;
    field.placeholder = placeholder;
    // The same proportion as in dropdowns, so both match side by side. Starting text and character
    // limit are left for the caller to set.
    field.fontSize = layout.size.y * 0.55f;
    return field;
}

Modal CreateModal(SceneObject& owner, Vec2 boxSize) {
    // An owner with its own rectangle keeps it, and the shade then covers only that area.
    if (!owner.GetComponent<RectTransform>()) {
        auto& rt = owner.AddComponent<RectTransform>();
        rt.Set(Vec2(0), Vec2(1), Vec2(0.5f), Vec2(0), Vec2(0));
    }
    Image& shade = CreateImage(owner, "Panel", UiLayout::Stretch(), glm::vec4(0, 0, 0, 0.55f));
    // The box is a child of the shade, so activating or deactivating the shade takes the box and
    // its contents along.
    Image& box = CreateImage(shade.gameObject(), "Box", UiLayout::At(Vec2(0.5f), boxSize), glm::vec4(0.95f, 0.95f, 0.93f, 1));
    // Both pointers refer to objects in the scene under the owner and must not be used after those
    // are destroyed. The panel is not deactivated here; a dialog that should start hidden needs
    // that from its caller.
    return {&shade.gameObject(), &box};
}

}  // namespace UiFactory
}  // namespace Engine
