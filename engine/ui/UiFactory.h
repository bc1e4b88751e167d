#pragma once
// Builders of the common widgets with sensible looks, for code-built scenes, templates (the
// soldier's overhead label and bars) and the composite widgets (message box).
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

class Button;
class Canvas;
class Device;
class Dropdown;
class Image;
class InputField;
class SceneObject;
class Slider;
class Text;
class Toggle;

namespace UiFactory {

/// A screen-space canvas scaled to `referenceResolution` ((0,0): pixels).
Canvas& CreateCanvas(Device& device, const std::string& name, Vec2 referenceResolution = Vec2(0));
/// A world-space canvas `size` units wide, shown at `scale` world units per canvas unit.
Canvas& CreateWorldCanvas(SceneObject& parent, const std::string& name, Vec2 size, float scale);
RectTransform& CreateElement(SceneObject& parent, const std::string& name, const UiLayout& layout);
Image& CreateImage(SceneObject& parent, const std::string& name, const UiLayout& layout, glm::vec4 color,
                   const std::string& spriteName = {});
Text& CreateText(SceneObject& parent, const std::string& name, const UiLayout& layout, const std::string& text,
                 float fontSize = 24);
Button& CreateButton(SceneObject& parent, const std::string& name, const UiLayout& layout, const std::string& label);
Slider& CreateSlider(SceneObject& parent, const std::string& name, const UiLayout& layout, float minValue,
                     float maxValue, float value);
Toggle& CreateToggle(SceneObject& parent, const std::string& name, const UiLayout& layout, const std::string& label,
                     bool isOn);
Dropdown& CreateDropdown(SceneObject& parent, const std::string& name, const UiLayout& layout,
                         std::vector<std::string> options, int value);
InputField& CreateInputField(SceneObject& parent, const std::string& name, const UiLayout& layout,
                             const std::string& placeholder);

/// A dialog on `owner` (which gets a full-canvas rect if it has none): a shade over the whole
/// canvas, so presses behind the dialog go nowhere, holding a light box of `boxSize` in its centre.
struct Modal {
    SceneObject* panel;  ///< the shade; show and hide the dialog by activating it
    Image* box;
};
Modal CreateModal(SceneObject& owner, Vec2 boxSize);

}  // namespace UiFactory
}  // namespace Engine
