#pragma once
// Screen points onto UI rectangles. With no camera (screen-space canvases) the screen point is
// taken straight into canvas space along the view axis; with a camera it is the camera's ray
// through the pixel. Both fail when the ray runs parallel to the rectangle or points away.
#include "engine/core/Transform.h"

namespace Engine {

class Camera;
class RectTransform;

/// The world point where the screen point's ray meets the plane of `rect`.
bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera* camera, Vec3& world);
/// The same point in `rect`'s local units.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera* camera, Vec2& local);
/// Whether the screen point falls inside `rect`.
bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screen, const Camera* camera);

}  // namespace Engine
