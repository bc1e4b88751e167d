#pragma once
// One frame of the device's 2D layer: the retained UI of every canvas in drawing order (a canvas
// in the world only where its camera draws its layer), the open drop-down list above it, then the
// immediate GUI of every registered overlay drawer.
#include <functional>

#include "engine/render/Texture.h"

struct ImDrawData;

namespace Engine {

class Device;
class GuiFrame;

struct UiFrameStats {
    size_t shapes = 0;       ///< retained-UI shapes painted
    size_t guiCalls = 0;     ///< immediate GUI boxes and labels
};

/// What a frame paints of the retained UI.
enum class RetainedUi {
    Paint,       ///< lay out and paint every canvas
    LayoutOnly,  ///< lay out (pointer events hit what the layout places) but paint nothing: no
                 ///< one sees a headless frame, and painting is most of its cost
};

/// Paints the frame into `frame` and returns its draw data (for a GL backend, or dropped).
ImDrawData* PaintUiFrame(Device& device, GuiFrame& frame, const std::function<void*(const TexturePtr&)>& textures,
                         UiFrameStats* stats = nullptr, RetainedUi retained = RetainedUi::Paint);

}  // namespace Engine
