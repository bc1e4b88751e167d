#include "engine/ui/UiRenderer.h"

#include "engine/core/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Gui.h"
#include "engine/ui/GuiFrame.h"
#include "engine/ui/PointerCapture.h"
#include "engine/ui/UiPainter.h"

namespace Engine {

ImDrawData* PaintUiFrame(Device& device, GuiFrame& frame, const std::function<void*(const TexturePtr&)>& textures,
                         UiFrameStats* stats, RetainedUi retained) {
    const Vec2 screen = Screen::Of(device).size();
    const bool paint = retained == RetainedUi::Paint;
    // a frame that paints nothing needs no ImGui frame: layouts and the overlays' calls are ours
    ImDrawList* list = paint ? &frame.Begin(screen, device.time.unscaledDeltaTime) : nullptr;
    size_t shapes = 0;
    if (paint) {
        UiPainter painter(*list, frame.font(), screen, textures);
        for (Canvas* canvas : CanvasRegistry::Of(device).InDrawingOrder()) {
            canvas->UpdateLayout();
            // a canvas in the world is an object of the scene: its camera's culling mask applies
            const Camera* camera = canvas->eventCamera();
            if (camera && !camera->DrawsLayer(canvas->gameObject().layer())) continue;
            painter.BeginCanvas(*canvas);
            for (const Graphic* g : canvas->GraphicsInOrder())
                device.Guarded("UI paint", &g->gameObject(), [&] { g->Paint(painter); });
        }
        if (IPointerCapture* open = PointerCaptureOf(device)) open->PaintOverlay(painter);
        shapes = painter.shapesPainted();
    } else {
        for (Canvas* canvas : CanvasRegistry::Of(device).InDrawingOrder()) canvas->UpdateLayout();
    }

    Gui gui(list, frame.font(), screen, textures);
    GuiRegistry& registry = GuiRegistry::Of(device);
    const auto drawers = registry.drawers;  // a drawer may disable itself while drawing
    for (IGuiDrawer* d : drawers) device.Guarded("OnGUI", nullptr, [&] { d->OnGUI(gui); });
    registry.lastFrame = gui.calls();
    if (stats) *stats = UiFrameStats{shapes, gui.calls().size()};
    return paint ? frame.End() : nullptr;
}

}  // namespace Engine
