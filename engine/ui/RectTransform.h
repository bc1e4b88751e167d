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
//
// The layout pass (LayoutPlan) hands each element its parent's rectangle from the canvas down.
// Asked on its own, an element finds its parent's rectangle and its own canvas through lookups it
// keeps until the structure stamp of its object or its parent's changes.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/ui/UiLayout.h"

namespace Engine {

class RectTransform : public Component {
public:
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }  ///< [Units: canvas units]
    /// Each setter tells the canvas's layout that it has to run again.
    void SetAnchors(Vec2 minimum, Vec2 maximum);
    void SetPivot(Vec2 pivotPoint);
    void SetSizeDelta(Vec2 size);

    /// The pivot's offset from the anchor point, in the parent's units.
    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 position);
    /// Sets anchors, pivot, size and position in one go (builders and scene files).
    void Set(Vec2 anchorMinimum, Vec2 anchorMaximum, Vec2 pivotPoint, Vec2 size, Vec2 position);
    UiLayout layout() const { return {anchorMin_, anchorMax_, pivot_, sizeDelta_, anchoredPosition()}; }
    void Set(const UiLayout& l) { Set(l.anchorMin, l.anchorMax, l.pivot, l.size, l.position); }
    /// The layout used while the element's screen canvas is taller than wide; the one set with
    /// Set applies otherwise.
    void SetPortraitLayout(const UiLayout& portrait);

    /// The own rectangle in local units, relative to the pivot.
    Rect rect() const;
    Vec2 size() const;
    /// World positions of the corners: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vec3 out[4]) const;
    RectTransform* parentRect() const { return links().parent; }
    /// The canvas this element belongs to (on itself or an ancestor), or null.
    Canvas* canvas() const;

    /// Moves the element with its anchor point when the parent's rectangle changed.
    void ApplyLayout();
    /// The same as a step of the layout pass: returns the element's rectangle, for its children.
    Rect ApplyLayout(const LayoutContext& context);

private:
    /// The components found next to and above the element, with the structure stamps of the two
    /// objects they were found on.
    struct Links {
        uint64_t ownStamp = 0;
        uint64_t parentStamp = 0;
        RectTransform* parent = nullptr;
        Canvas* canvas = nullptr;
    };
    const Links& links() const;
    /// The size in a parent of `parentSize` (null: no UI parent) with `own` on the same object.
    Vec2 SizeIn(const Canvas* own, const Vec2* parentSize) const;
    Rect RectOfSize(Vec2 size) const { return Rect{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y}; }
    /// Swaps in the layout of the canvas's current orientation when it has turned.
    void FollowOrientation(ScreenOrientation orientation);

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    Vec2 anchoredPosition_{0, 0};
    Vec2 lastAnchor_{0, 0};
    Vec2 lastWritten_{0, 0};
    bool placed_ = false;
    bool hasAlternate_ = false;
    bool inPortrait_ = false;
    UiLayout alternate_;  ///< the layout of the orientation not shown now
    mutable Links links_;
};

}  // namespace Engine
