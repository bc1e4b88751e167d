/*
 * Builds UI components from the JSON entries of a scene file. RegisterUiComponents ties each type
 * name to a loader, which adds its component to the object and then fills it from the entry, with
 * a default for most absent fields. Graphics share ReadGraphic, and labelled widgets get a child
 * text through UiFactory. Data that cannot be used throws SceneFileError, by which time the
 * component may already be on the object. The one reference to another object is looked up in a
 * deferred step.
 */
#include "engine/ui/UiComponents.h"

#include <array>

#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/ActivateOnClick.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/MessageBox.h"
#include "engine/ui/RateUsDialog.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"

namespace Engine {

namespace {

// The names must stay in the order of TextAnchor, because the index found is cast to the enum:
// "MiddleCenter" is index 4. A missing field means UpperLeft, while a misspelt one throws.
TextAnchor ReadAlignment(const nlohmann::json& j) {
    static constexpr std::array<const char*, 9> names = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                                         "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
    const std::string name = ReadString(j, "alignment", "UpperLeft");
    for (size_t i = 0; i < names.size(); ++i)
        if (name == names[i]) return static_cast<TextAnchor>(i);
    throw SceneFileError("unknown alignment \"" + name + "\"");
}

void LoadCanvas(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    // A canvas entry may stand without a RectTransform entry; a later one would reuse the
    // rectangle added here.
    if (!obj.GetComponent<RectTransform>()) obj.AddComponent<RectTransform>();
    auto& c = obj.AddComponent<Canvas>();
    c.referenceResolution = ReadVec2(j, "referenceResolution", Vec2(0));
    c.matchWidthOrHeight = ReadFloat(j, "match", c.matchWidthOrHeight);
    c.sortingOrder = ReadInt(j, "sortingOrder", 0);
    if (ReadBool(j, "worldSpace", false)) c.renderMode = CanvasRenderMode::WorldSpace;
}

void LoadRectTransform(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    auto* rt = obj.GetComponent<RectTransform>();
    if (!rt) rt = &obj.AddComponent<RectTransform>();
    // The rectangle's present values serve as defaults, so absent fields keep what is there.
    // Position is the exception and goes back to zero.
    rt->Set(ReadVec2(j, "anchorMin", rt->anchorMin()), ReadVec2(j, "anchorMax", rt->anchorMax()), ReadVec2(j, "pivot", rt->pivot()),
            ReadVec2(j, "size", rt->sizeDelta()), ReadVec2(j, "position", Vec2(0)));
    if (auto it = j.find("portrait"); it != j.end()) {
        if (!it->is_object()) throw SceneFileError("field \"portrait\" must be an object");
        // Taken after Set, so the portrait layout falls back on the values just loaded by this
        // entry, not on those of a fresh rectangle.
        const UiLayout own = rt->layout();  // what the portrait layout leaves out stays as it is
        rt->SetPortraitLayout({ReadVec2(*it, "anchorMin", own.anchorMin), ReadVec2(*it, "anchorMax", own.anchorMax),
                               ReadVec2(*it, "pivot", own.pivot), ReadVec2(*it, "size", own.size),
                               ReadVec2(*it, "position", own.position)});
    }
}

// Uses the graphic's current values as defaults. A loader with its own standard colour must
// therefore assign it before this call, or it would overwrite the colour from the file.
void ReadGraphic(Graphic& g, const nlohmann::json& j) {
    g.color = ReadColor(j, "color", g.color);
    g.raycastTarget = ReadBool(j, "raycastTarget", g.raycastTarget);
    g.cornerRadius = ReadNonNegativeFloat(j, "cornerRadius", g.cornerRadius);
}

void LoadImage(SceneObject& obj, const nlohmann::json& j, SceneLoadContext& ctx) {
    auto& image = obj.AddComponent<Image>();
    ReadGraphic(image, j);
    const std::string sprite = ReadString(j, "sprite");
    // No sprite name is allowed and leaves the image without one; a name the library does not know
    // stops the load, so a typing error shows at once.
    if (sprite.empty()) return;
    image.sprite = SpriteLibrary::Of(ctx.device()).Find(sprite);
    if (!image.sprite) throw SceneFileError("unknown sprite \"" + sprite + "\"");
}

void LoadText(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    auto& text = obj.AddComponent<Text>();
    ReadGraphic(text, j);
    text.text = ReadString(j, "text");
    text.fontSize = ReadFloat(j, "fontSize", text.fontSize);
    text.alignment = ReadAlignment(j);
    text.richText = ReadBool(j, "richText", true);
    text.shadowColor = ReadColor(j, "shadow", text.shadowColor);
    text.shrinkToFit = ReadBool(j, "shrinkToFit", false);
}

/// The child label of a widget, filling it.
void AddLabel(SceneObject& obj, const nlohmann::json& j, float fontSize, TextAnchor alignment, const UiLayout& layout) {
    // Without a label no child object is made at all, and the other label fields are not read.
    const std::string label = ReadString(j, "label");
    if (label.empty()) return;
    auto& text = UiFactory::CreateText(obj, "Text", layout, label, fontSize);
    text.alignment = alignment;
    text.color = ReadColor(j, "labelColor", text.color);
    text.shadowColor = ReadColor(j, "labelShadow", text.shadowColor);
}

void LoadButton(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    auto& button = obj.AddComponent<Button>();
    button.color = glm::vec4(0.22f, 0.42f, 0.72f, 1);
    ReadGraphic(button, j);
    button.interactable = ReadBool(j, "interactable", true);
    // The label covers the whole button, so centring it in its own rectangle centres it on the
    // button.
    AddLabel(obj, j, ReadFloat(j, "fontSize", 28), TextAnchor::MiddleCenter, UiLayout::Stretch());
}

void LoadSlider(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    auto& slider = obj.AddComponent<Slider>();
    slider.color = glm::vec4(0.15f, 0.15f, 0.15f, 0.8f);
    ReadGraphic(slider, j);
    slider.wholeNumbers = ReadBool(j, "wholeNumbers", false);
    // Whole numbers and the range come before the value, since clamping uses all three fields.
    // With min 1 and max 10, a value of 20 loads as 10; an absent value starts at the minimum.
    slider.SetRange(ReadFloat(j, "min", 0), ReadFloat(j, "max", 1));
    slider.SetValueWithoutNotify(ReadFloat(j, "value", slider.minValue));
    slider.interactable = ReadBool(j, "interactable", true);
    slider.fillColor = ReadColor(j, "fillColor", slider.fillColor);
    slider.handleColor = ReadColor(j, "handleColor", slider.handleColor);
    slider.showHandle = ReadBool(j, "showHandle", slider.showHandle);
    slider.trackHeight = ReadNonNegativeFloat(j, "trackHeight", slider.trackHeight);
}

void LoadToggle(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    auto& toggle = obj.AddComponent<Toggle>();
    toggle.color = glm::vec4(0.96f, 0.96f, 0.94f, 1);
    ReadGraphic(toggle, j);
    // Loading a state is not a change by the user, so no event is raised.
    toggle.SetIsOnWithoutNotify(ReadBool(j, "isOn", false));
    // The label's font size and offset follow the widget's height, so the RectTransform entry has
    // to be loaded before this one. Without a rectangle the height is taken as 40.
    const float h = obj.GetComponent<RectTransform>() ? obj.GetComponent<RectTransform>()->size().y : 40;
    // The anchors span the toggle, so the negative size narrows the label and the shift of half
    // that amount keeps its right edge in place. At height 40 it is 52 narrower and moved by 26:
    // it starts at 52, which is 12 past the 40 wide box.
    AddLabel(obj, j, ReadFloat(j, "fontSize", h * 0.7f), TextAnchor::MiddleLeft,
             UiLayout{Vec2(0), Vec2(1), Vec2(0.5f), Vec2(-h * 1.3f, 0), Vec2(h * 0.65f, 0)});
}

void LoadDropdown(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    auto& drop = obj.AddComponent<Dropdown>();
    drop.color = glm::vec4(0.96f, 0.96f, 0.94f, 1);
    ReadGraphic(drop, j);
    if (j.contains("options")) {
        if (!j["options"].is_array()) throw SceneFileError("field \"options\" must be an array of texts");
        for (const auto& o : j["options"]) {
            // Every option must be a text; a number in the array is refused, not converted.
            if (!o.is_string()) throw SceneFileError("field \"options\" must be an array of texts");
            drop.options.push_back(o.get<std::string>());
        }
    }
    drop.fontSize = ReadFloat(j, "fontSize", drop.fontSize);
    drop.textColor = ReadColor(j, "textColor", drop.textColor);
    // Set after the options it chooses from are in place, and through the variant without
    // notification.
    drop.SetValueWithoutNotify(ReadInt(j, "value", 0));
}

void LoadInputField(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    auto& field = obj.AddComponent<InputField>();
    field.color = glm::vec4(0.96f, 0.96f, 0.94f, 1);
    ReadGraphic(field, j);
    field.placeholder = ReadString(j, "placeholder");
    field.characterLimit = ReadInt(j, "characterLimit", 0);
    field.fontSize = ReadFloat(j, "fontSize", field.fontSize);
    field.textColor = ReadColor(j, "textColor", field.textColor);
    // The text goes in last, when the character limit has already been set.
    field.SetTextWithoutNotify(ReadString(j, "text"));
}

void LoadActivateOnClick(SceneObject& obj, const nlohmann::json& j, SceneLoadContext& ctx) {
    auto& action = obj.AddComponent<ActivateOnClick>();
    action.active = ReadBool(j, "active", true);
    const std::string path = ReadString(j, "target");
    if (path.empty()) throw SceneFileError("field \"target\" must name an object");
    // The target may be created after this entry, so the lookup waits until the deferred steps
    // run. The path is captured by value because the local ends with this call. The component and
    // the context are captured by reference and must both still exist at that time.
    ctx.Defer([&action, &ctx, path] {
        SceneObject* target = ctx.Find(path);
        if (!target) throw SceneFileError("ActivateOnClick target \"" + path + "\" is not in the scene");
        action.target = target;
    });
}

void LoadRateUs(SceneObject& obj, const nlohmann::json& j, SceneLoadContext&) {
    obj.AddComponent<RateUsDialog>().storeUrl = ReadString(j, "storeUrl");
}

}  // namespace

// These names are the "type" values written in scene files, so renaming one breaks the files that
// use it. Register them before loading a scene that contains UI.
void RegisterUiComponents() {
    ComponentFactory::Register("Canvas", LoadCanvas);
    ComponentFactory::Register("RectTransform", LoadRectTransform);
    ComponentFactory::Register("Image", LoadImage);
    ComponentFactory::Register("Text", LoadText);
    ComponentFactory::Register("Button", LoadButton);
    ComponentFactory::Register("Slider", LoadSlider);
    ComponentFactory::Register("Toggle", LoadToggle);
    ComponentFactory::Register("Dropdown", LoadDropdown);
    ComponentFactory::Register("InputField", LoadInputField);
    // A message box has no fields to read, so adding the component is all its loader does.
    ComponentFactory::Register("MessageBox", [](SceneObject& o, const nlohmann::json&, SceneLoadContext&) { o.AddComponent<MessageBox>(); });
    ComponentFactory::Register("RateUsDialog", LoadRateUs);
    ComponentFactory::Register("ActivateOnClick", LoadActivateOnClick);
}

}  // namespace Engine
