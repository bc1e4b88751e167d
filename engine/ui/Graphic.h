#pragma once
// Base of every visible UI element: a colour, whether it catches the pointer, and how it paints
// itself. Needs a RectTransform on its object and a Canvas above it to be drawn or hit.
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace Engine {

class RectTransform;
class UiPainter;

class Graphic : public Component {
public:
    glm::vec4 color{1, 1, 1, 1};
    /// When false the pointer passes through to whatever lies below.
    bool raycastTarget = true;
    /// [Units: canvas units] rounding of the corners of the element's own background.
    float cornerRadius = 0;

    RectTransform* rectTransform() const;
    /// True when `local` (in this element's local units) is on the element.
    virtual bool HitTest(Vec2 local) const;
    virtual void Paint(UiPainter& painter) const = 0;
};

}  // namespace Engine
