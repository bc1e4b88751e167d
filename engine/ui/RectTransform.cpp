#include "engine/ui/RectTransform.h"

#include <glm/common.hpp>

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace Engine {

UiLayout UiLayout::At(Vec2 anchor, Vec2 size, Vec2 position) { return UiLayout{anchor, anchor, anchor, size, position}; }
UiLayout UiLayout::Stretch(float margin) { return UiLayout{Vec2(0), Vec2(1), Vec2(0.5f), Vec2(-2 * margin), Vec2(0)}; }

RectTransform* RectTransform::parentRect() const {
    const Transform* p = transform().parent();
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

Vec2 RectTransform::size() const {
    if (const Canvas* c = gameObject().GetComponent<Canvas>(); c && c->renderMode == CanvasRenderMode::ScreenSpaceOverlay)
        return c->CanvasSize();
    const RectTransform* parent = parentRect();
    if (!parent) return sizeDelta;
    return parent->size() * (anchorMax - anchorMin) + sizeDelta;
}

Rect RectTransform::rect() const {
    const Vec2 s = size();
    return Rect{-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vec2 RectTransform::AnchorReference() const {
    const RectTransform* parent = parentRect();
    if (!parent) return Vec2(0);
    const Rect pr = parent->rect();
    const Vec2 anchor = glm::mix(anchorMin, anchorMax, pivot);
    return pr.min() + Vec2(pr.width, pr.height) * anchor;
}

Vec2 RectTransform::anchoredPosition() const {
    const Vec2 local(transform().localPosition());
    if (placed_ && local != lastWritten_) return local - lastAnchor_;  // moved by code since the layout
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    anchoredPosition_ = position;
    placed_ = false;
    ApplyLayout();
}

void RectTransform::Set(Vec2 anchorMinimum, Vec2 anchorMaximum, Vec2 pivotPoint, Vec2 size, Vec2 position) {
    anchorMin = anchorMinimum;
    anchorMax = anchorMaximum;
    pivot = pivotPoint;
    sizeDelta = size;
    SetAnchoredPosition(position);
}

void RectTransform::SetPortraitLayout(const UiLayout& portrait) {
    if (inPortrait_) {
        Set(portrait);
    } else {
        alternate_ = portrait;
        hasAlternate_ = true;
    }
}

void RectTransform::FollowOrientation() {
    const Canvas* c = canvas();
    if (!c || c->renderMode != CanvasRenderMode::ScreenSpaceOverlay) return;
    const Vec2 size = c->CanvasSize();
    const bool portrait = size.y > size.x;
    if (portrait == inPortrait_) return;
    const UiLayout shown = layout();
    inPortrait_ = portrait;
    Set(alternate_);
    alternate_ = shown;
}

void RectTransform::ApplyLayout() {
    if (hasAlternate_) FollowOrientation();
    if (!parentRect()) {
        placed_ = true;  // a root (a canvas) is placed by its own transform, not by anchors
        return;
    }
    anchoredPosition_ = anchoredPosition();
    const Vec2 anchor = AnchorReference();
    const Vec2 local = anchor + anchoredPosition_;
    const Vec3 old = transform().localPosition();
    if (!placed_ || local != Vec2(old)) transform().SetLocalPosition(Vec3(local, old.z));
    lastAnchor_ = anchor;
    lastWritten_ = local;
    placed_ = true;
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
