/*
 * Works out a UI element's size and position from its anchors, its pivot and its parent's
 * rectangle. Setters store values and mark the object changed; ApplyLayout turns them into a local
 * position on the Transform. It remembers what it last wrote, so a later difference reveals a move
 * by other code, whose offset is then kept. Sizes asked for directly climb from parent to parent,
 * while the layout pass supplies the parent's rectangle.
 */
#include "engine/ui/RectTransform.h"

#include <glm/common.hpp>

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace Engine {

const RectTransform::Links& RectTransform::links() const {
    const SceneObject& own = gameObject();
    const SceneObject* parent = own.parent();
    const uint64_t parentStamp = parent ? parent->structureStamp() : 0;
    if (links_.ownStamp != own.structureStamp() || links_.parentStamp != parentStamp) {
        links_ = Links{own.structureStamp(), parentStamp, parent ? parent->GetComponent<RectTransform>() : nullptr,
                       own.GetComponent<Canvas>()};
    }
    return links_;
}

void RectTransform::SetAnchors(Vec2 minimum, Vec2 maximum) {
    anchorMin_ = minimum;
    anchorMax_ = maximum;
    gameObject().MarkChanged();
}

void RectTransform::SetPivot(Vec2 pivotPoint) {
    pivot_ = pivotPoint;
    gameObject().MarkChanged();
}

void RectTransform::SetSizeDelta(Vec2 size) {
    sizeDelta_ = size;
    gameObject().MarkChanged();
}

Canvas* RectTransform::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

// A screen canvas on the element sizes it to the screen; otherwise its anchors span the parent.
Vec2 RectTransform::SizeIn(const Canvas* own, const Vec2* parentSize) const {
    if (own && own->renderMode == CanvasRenderMode::ScreenSpaceOverlay) return own->CanvasSize();
    // Anchors from 0 to 1 in a parent 800 wide with a size delta of -40 give 760.
    return parentSize ? *parentSize * (anchorMax_ - anchorMin_) + sizeDelta_ : sizeDelta_;
}

Vec2 RectTransform::size() const {
    const Links& l = links();
    const Vec2 parentSize = l.parent ? l.parent->size() : Vec2(0);
    return SizeIn(l.canvas, l.parent ? &parentSize : nullptr);
}

Rect RectTransform::rect() const { return RectOfSize(size()); }

Vec2 RectTransform::anchoredPosition() const {
    const Vec2 local(transform().localPosition());
    // Measured from the anchor of the last layout, as the parent may have changed since: anchor
    // 100 and a Transform moved to 130 give 30.
    if (placed_ && local != lastWritten_) return local - lastAnchor_;  // moved by code since the layout
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    anchoredPosition_ = position;
    // Makes the new value win; otherwise an earlier move by code would be read back from the
    // Transform and replace it.
    placed_ = false;
    gameObject().MarkChanged();
    ApplyLayout();
}

void RectTransform::Set(Vec2 anchorMinimum, Vec2 anchorMaximum, Vec2 pivotPoint, Vec2 size, Vec2 position) {
    anchorMin_ = anchorMinimum;
    anchorMax_ = anchorMaximum;
    pivot_ = pivotPoint;
    sizeDelta_ = size;
    SetAnchoredPosition(position);
}

void RectTransform::SetPortraitLayout(const UiLayout& portrait) {
    if (inPortrait_) {
        Set(portrait);
    } else {
        alternate_ = portrait;
        hasAlternate_ = true;
        gameObject().MarkChanged();
    }
}

void RectTransform::FollowOrientation(ScreenOrientation orientation) {
    if (orientation == ScreenOrientation::None) return;
    const bool portrait = orientation == ScreenOrientation::Portrait;
    if (portrait == inPortrait_) return;
    // Read before Set overwrites the fields; it includes any move by code, so that returns when
    // the canvas turns back.
    const UiLayout shown = layout();
    // Flipped before Set, which runs ApplyLayout and can come back here; with the old flag it
    // would swap again without end.
    inPortrait_ = portrait;
    Set(alternate_);
    alternate_ = shown;
}

void RectTransform::ApplyLayout() {
    const Links& l = links();
    const Rect parent = l.parent ? l.parent->rect() : Rect{};
    // The search for the canvas is spared for elements with a single layout, which ignore the
    // orientation.
    const Canvas* nearest = hasAlternate_ ? canvas() : nullptr;
    ApplyLayout({l.parent ? &parent : nullptr, l.canvas, nearest ? nearest->orientation() : ScreenOrientation::None});
}

Rect RectTransform::ApplyLayout(const LayoutContext& context) {
    if (hasAlternate_) FollowOrientation(context.orientation);
    if (!context.parent) {
        placed_ = true;  // a root (a canvas) is placed by its own transform, not by anchors
        return rect();
    }
    const Rect& parent = *context.parent;
    anchoredPosition_ = anchoredPosition();
    // The pivot picks the point within the anchored span. In a parent from (-400, -300) sized 800
    // by 600, anchors (0, 1) to (1, 1) with pivot (0.5, 1) give (0, 300).
    const Vec2 anchor = parent.min() + parent.size() * glm::mix(anchorMin_, anchorMax_, pivot_);
    const Vec2 local = anchor + anchoredPosition_;
    const Vec3 old = transform().localPosition();
    // Skips the write when nothing moved, and keeps z, which the layout does not own.
    if (!placed_ || local != Vec2(old)) transform().SetLocalPosition(Vec3(local, old.z));
    lastAnchor_ = anchor;
    lastWritten_ = local;
    placed_ = true;
    const Vec2 parentSize = parent.size();
    return RectOfSize(SizeIn(context.ownCanvas, &parentSize));
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
    const Rect r = rect();
    const Transform& t = transform();
    out[0] = t.TransformPoint(Vec3(r.x, r.y, 0));
    out[1] = t.TransformPoint(Vec3(r.x, r.y + r.height, 0));
    out[2] = t.TransformPoint(Vec3(r.x + r.width, r.y + r.height, 0));
    out[3] = t.TransformPoint(Vec3(r.x + r.width, r.y, 0));
}

}  // namespace Engine
