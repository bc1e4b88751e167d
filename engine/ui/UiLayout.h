#pragma once
// The values the layout of UI elements is made of: rectangles, the anchors-pivot-size-position
// description of where an element sits in its parent, and what the layout pass hands an element.
#include "engine/core/Transform.h"

namespace Engine {

class Canvas;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  ///< x, y: the minimum corner
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

/// Where an element sits in its parent: anchors, pivot, size (sizeDelta) and anchored position.
struct UiLayout {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100, 100};
    Vec2 position{0, 0};

    /// A fixed-size element anchored at one point of the parent (pivot on the same point).
    static UiLayout At(Vec2 anchor, Vec2 size, Vec2 position = Vec2(0)) {
        return UiLayout{anchor, anchor, anchor, size, position};
    }
    /// Fills the parent, inset by `margin` on every side.
    static UiLayout Stretch(float margin = 0) { return UiLayout{Vec2(0), Vec2(1), Vec2(0.5f), Vec2(-2 * margin), Vec2(0)}; }
};

/// The shape of the nearest screen canvas, which picks between an element's two layouts; None
/// under a world-space canvas or none at all.
enum class ScreenOrientation { None, Landscape, Portrait };

/// What the layout pass knows of an element's surroundings when it reaches it.
struct LayoutContext {
    const Rect* parent = nullptr;      ///< the parent's rectangle, laid out just before; null: no UI parent
    const Canvas* ownCanvas = nullptr;  ///< a canvas on the element's own object
    ScreenOrientation orientation = ScreenOrientation::None;  ///< of the nearest canvas
};

}  // namespace Engine
