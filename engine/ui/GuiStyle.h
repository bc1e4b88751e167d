#pragma once
// Styles of the immediate GUI: background (a texture, or a flat colour), text colour, font size,
// alignment and inner spacing. Styles are values: a component copies the skin's "label" style
// and changes its copy without touching the skin.
#include <string_view>

#include <glm/vec4.hpp>

#include "engine/render/Texture.h"
#include "engine/ui/Text.h"

namespace Engine {

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;  ///< [Units: GUI px]
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};

struct GuiStyleState {
    TexturePtr background;                  ///< drawn stretched over the rectangle when set
    glm::vec4 backgroundColor{0, 0, 0, 0};  ///< drawn when there is no texture (alpha 0: none)
    glm::vec4 textColor{1, 1, 1, 1};
};

struct GuiStyle {
    GuiStyleState normal;
    RectOffset padding;
    float fontSize = 20;  ///< [Units: GUI px]
    TextAnchor alignment = TextAnchor::UpperLeft;
};

struct GuiSkin {
    GuiStyle label;
    GuiStyle box{GuiStyleState{nullptr, {0.1f, 0.1f, 0.1f, 0.7f}, {1, 1, 1, 1}}, RectOffset{6, 6, 6, 6}, 20,
                 TextAnchor::UpperCenter};
    /// "label" or "box"; the label style for any other name.
    const GuiStyle& GetStyle(std::string_view name) const { return name == "box" ? box : label; }
};

}  // namespace Engine
