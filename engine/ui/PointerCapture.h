#pragma once
// An element that takes the next press wherever it lands while it is open (a drop-down's list):
// it either uses the press or closes itself, and the press goes no further.
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Engine {

class Component;
class Device;
class UiPainter;

struct IPointerCapture {
    virtual ~IPointerCapture() = default;
    /// True when the press was used up.
    virtual bool CapturePointerDown(Vec2 screen) = 0;
    /// Paints the open part above every canvas.
    virtual void PaintOverlay(UiPainter& painter) const = 0;
};

/// Sets or clears (null) the capturing component of `device`.
void SetPointerCapture(Device& device, Component* component);
/// The capturing component if it still lives and is active, else null.
IPointerCapture* PointerCaptureOf(Device& device);

}  // namespace Engine
