#pragma once
// The rectangle of a UI element inside its parent's rectangle. Anchors are fractions of the
// parent's rectangle (0,0 bottom-left, 1,1 top-right); with anchorMin == anchorMax the size is
// sizeDelta, otherwise the anchored span plus sizeDelta. The pivot (fractions of the own
// rectangle) is the point the object's Transform sits on.
//
// The Transform's local position stays the truth for where the element is: code that moves the
// object (a joystick thumb dragged to a world point) is kept, and when the parent's rectangle
// changes size the layout moves the element by the change of its anchor point.
//
// An element may carry a second layout for a screen canvas that is taller than wide (a phone
// held upright); the layout pass swaps between the two when the canvas turns.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace Engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  ///< x, y: the minimum corner
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

class Canvas;

/// Where an element sits in its parent: anchors, pivot, size (sizeDelta) and anchored position.
struct UiLayout {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100, 100};
    Vec2 position{0, 0};

    /// A fixed-size element anchored at one point of the parent (pivot on the same point).
    static UiLayout At(Vec2 anchor, Vec2 size, Vec2 position = Vec2(0));
    /// Fills the parent, inset by `margin` on every side.
    static UiLayout Stretch(float margin = 0);
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};  ///< [Units: canvas units]

    /// The pivot's offset from the anchor point, in the parent's units.
    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 position);
    /// Sets anchors, pivot, size and position in one go (builders and scene files).
    void Set(Vec2 anchorMinimum, Vec2 anchorMaximum, Vec2 pivotPoint, Vec2 size, Vec2 position);
    UiLayout layout() const { return {anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition()}; }
    void Set(const UiLayout& l) { Set(l.anchorMin, l.anchorMax, l.pivot, l.size, l.position); }
    /// The layout used while the element's screen canvas is taller than wide; the one set with
    /// Set applies otherwise.
    void SetPortraitLayout(const UiLayout& portrait);

    /// The own rectangle in local units, relative to the pivot.
    Rect rect() const;
    Vec2 size() const;
    /// World positions of the corners: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vec3 out[4]) const;
    RectTransform* parentRect() const;
    /// The canvas this element belongs to (on itself or an ancestor), or null.
    Canvas* canvas() const;

    /// Moves the element with its anchor point when the parent's rectangle changed (layout pass).
    void ApplyLayout();

private:
    Vec2 AnchorReference() const;
    /// Swaps in the layout of the canvas's current orientation when it has turned.
    void FollowOrientation();

    Vec2 anchoredPosition_{0, 0};
    Vec2 lastAnchor_{0, 0};
    Vec2 lastWritten_{0, 0};
    bool placed_ = false;
    bool hasAlternate_ = false;
    bool inPortrait_ = false;
    UiLayout alternate_;  ///< the layout of the orientation not shown now
};

}  // namespace Engine
