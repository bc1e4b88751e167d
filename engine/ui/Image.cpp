#include "engine/ui/Image.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiPainter.h"

namespace Engine {

void Image::Paint(UiPainter& painter) const {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    if (sprite)
        painter.Fill(*rt, rt->rect(), color, sprite->texture);
    else
        painter.FillRounded(*rt, rt->rect(), color, cornerRadius);
}

}  // namespace Engine
