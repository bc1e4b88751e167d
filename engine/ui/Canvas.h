#pragma once
// The root of a UI tree. A screen-space canvas covers the device's screen (scaled to a reference
// resolution when one is set, so a layout made for a phone keeps its proportions at any window
// size); a world-space canvas is a rectangle in the world drawn through the main camera (names
// and health bars above soldiers). Canvases draw in ascending sortingOrder; screen-space ones
// after world-space ones, so they are on top.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/ui/LayoutPlan.h"

namespace Engine {

class Camera;
class Graphic;

enum class CanvasRenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas : public Component {
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    /// (0, 0): one canvas unit is one pixel. Otherwise units scale between matching the width
    /// and the height of this resolution, as `matchWidthOrHeight` (0 width .. 1 height) says.
    Vec2 referenceResolution{0, 0};
    float matchWidthOrHeight = 0.5f;
    /// World-space canvases: the camera that sees them (the main camera when null).
    Camera* worldCamera = nullptr;

    float scaleFactor() const;
    /// The canvas rectangle's size in canvas units.
    Vec2 CanvasSize() const;
    /// Portrait or landscape for a screen-space canvas; None in the world.
    ScreenOrientation orientation() const;
    /// The camera pointer events on this canvas are recorded with: null for screen space.
    Camera* eventCamera() const;
    /// Places the canvas on the screen and applies the layout of every element under it.
    void UpdateLayout();
    const LayoutPlan& layoutPlan() const { return layoutPlan_; }
    /// The graphics under this canvas that take part in drawing, in drawing order.
    std::vector<Graphic*> GraphicsInOrder() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    LayoutPlan layoutPlan_;
};

/// The enabled canvases of a device.
struct CanvasRegistry {
    std::vector<Canvas*> canvases;
    static CanvasRegistry& Of(Device& device);
    /// Canvases in drawing order (world space first, then by sortingOrder, then creation).
    std::vector<Canvas*> InDrawingOrder() const;
};

}  // namespace Engine
