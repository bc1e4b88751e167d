/*
 * Splits the text into coloured lines, shrinks the font if asked, and passes both to the painter
 * with the rectangle.
 */
#include "engine/ui/Text.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UiPainter.h"

namespace Engine {

std::string Text::visibleText() const { return richText ? StripRichText(text) : text; }

void Text::Paint(UiPainter& painter) const {
    const RectTransform* rt = rectTransform();
    if (!rt || text.empty()) return;
    // Without markup the whole string is one run in one line.
    const auto lines = richText ? ParseRichText(text, color) : std::vector<TextLine>{TextLine{{TextRun{text, color}}}};
    const Rect r = rt->rect();
    float size = fontSize;
    if (shrinkToFit && r.width > 0) {
        const float width = painter.MeasureText(lines, fontSize).x;
        // A width of 300 in a 200 wide rectangle turns size 24 into 16; text that fits is not
        // enlarged.
        if (width > r.width) size = fontSize * r.width / width;
    }
    painter.DrawText(*rt, r, lines, size, alignment, shadowColor);
}

}  // namespace Engine
