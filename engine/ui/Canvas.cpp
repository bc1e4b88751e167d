/*
 * Sizes and places a UI tree, then supplies its graphics in order for painting and hit testing.
 * Enabled canvases enter the device's registry, which sorts them on request. UpdateLayout must run
 * before rectangles are used, since it sets the root's scale and then applies the layout plan for
 * the current orientation.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Screen.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {
// Parents come before their children and siblings keep their order, so later entries lie on top.
// An inactive object hides its whole subtree, while a disabled graphic drops out alone.
void CollectGraphics(const Transform& t, std::vector<Graphic*>& out) {
    const SceneObject& obj = t.gameObject();
    if (!obj.activeInHierarchy()) return;
    for (const auto& c : obj.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) out.push_back(g);
    for (const Transform* child : t.children()) CollectGraphics(*child, out);
}
}  // namespace

CanvasRegistry& CanvasRegistry::Of(Device& device) { return device.Local<CanvasRegistry>(); }

// Sorts a copy, leaving the registry in the order of enabling; the stable sort lets that order
// decide between equal canvases.
std::vector<Canvas*> CanvasRegistry::InDrawingOrder() const {
    std::vector<Canvas*> out = canvases;
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        const bool aScreen = a->renderMode == CanvasRenderMode::ScreenSpaceOverlay;
        const bool bScreen = b->renderMode == CanvasRenderMode::ScreenSpaceOverlay;
        if (aScreen != bScreen) return !aScreen;
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

void Canvas::OnEnable() { AddUnique(CanvasRegistry::Of(device()).canvases, this); }
void Canvas::OnDisable() { RemoveItem(CanvasRegistry::Of(device()).canvases, this); }

float Canvas::scaleFactor() const {
    if (renderMode != CanvasRenderMode::ScreenSpaceOverlay || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return 1.0f;
    const Screen& s = Screen::Of(device());
    // Keeps zero sizes, as of a minimised window, out of the logarithms below.
    if (s.width <= 0 || s.height <= 0) return 1.0f;
    // the geometric blend keeps a 2x wider and 2x lower screen at the same scale for match 0.5
    const float logW = std::log2(s.width / referenceResolution.x);
    // For a 1080x1920 reference on a 2160x960 screen, the logarithms are 1 and -1; a match of 0.5
    // averages them to 0, giving scale 1.
    const float logH = std::log2(s.height / referenceResolution.y);
    return std::exp2(logW + (logH - logW) * matchWidthOrHeight);
}

// On a 1280x720 screen with scale 2 the canvas measures 640x360 units. A world canvas takes its
// own sizeDelta, or zero without a RectTransform.
Vec2 Canvas::CanvasSize() const {
    if (renderMode == CanvasRenderMode::WorldSpace) {
        const auto* rt = gameObject().GetComponent<RectTransform>();
        return rt ? rt->sizeDelta() : Vec2(0);
    }
    return Screen::Of(device()).size() / scaleFactor();
}

ScreenOrientation Canvas::orientation() const {
    if (renderMode != CanvasRenderMode::ScreenSpaceOverlay) return ScreenOrientation::None;
    const Vec2 size = CanvasSize();
    // A square screen counts as landscape.
    return size.y > size.x ? ScreenOrientation::Portrait : ScreenOrientation::Landscape;
}

Camera* Canvas::eventCamera() const {
    if (renderMode == CanvasRenderMode::ScreenSpaceOverlay) return nullptr;
    return worldCamera ? worldCamera : Camera::MainOf(device());
}

void Canvas::UpdateLayout() {
    RectTransform* rt = gameObject().GetComponent<RectTransform>();
    // A canvas nested under another object keeps its own placement; only its layout is run.
    if (renderMode == CanvasRenderMode::ScreenSpaceOverlay && !transform().parent()) {
        // canvas units map onto screen pixels: bottom-left corner at the origin, scaled
        const float s = scaleFactor();
        transform().SetLocalPosition(Vec3(0));
        transform().SetLocalRotation(QuatIdentity());
        transform().SetLocalScale(Vec3(s, s, 1));
        // With the pivot in its corner, the rectangle extends right and up from the screen's
        // origin.
        if (rt && rt->pivot() != Vec2(0)) rt->SetPivot(Vec2(0));
    }
    layoutPlan_.Run(gameObject(), rt ? rt->rect() : Rect{}, orientation());
}

std::vector<Graphic*> Canvas::GraphicsInOrder() const {
    std::vector<Graphic*> out;
    CollectGraphics(transform(), out);
    return out;
}

}  // namespace Engine
