#pragma once
// A UI text with rich-text colour markup and line breaks, aligned in its rectangle.
#include <string>

#include "engine/ui/Graphic.h"

namespace Engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    std::string text;
    float fontSize = 24;  ///< [Units: canvas units] line height
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    /// Alpha above 0: a drop shadow of this colour behind every line (reads over busy scenes).
    glm::vec4 shadowColor{0, 0, 0, 0};
    /// Draws a line too wide for the rectangle smaller instead of past its edges (player names).
    bool shrinkToFit = false;

    /// What the reader sees (markup removed).
    std::string visibleText() const;
    void Paint(UiPainter& painter) const override;
};

}  // namespace Engine
