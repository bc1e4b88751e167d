/*
 * Maps a screen point onto a UI element's plane by casting a ray, through the camera if there is
 * one. The functions build on each other: the world hit, then its local point, then the test
 * against the rectangle.
 */
#include "engine/ui/RectTransformUtility.h"

#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera* camera, Vec3& world) {
    const Transform& t = rect.transform();
    const Vec3 normal = t.rotation() * Vec3(0, 0, 1);
    const Vec3 point = t.position();
    // screen-space canvas units coincide with pixels, so the ray is the view axis through them
    const Ray ray = camera ? camera->ScreenPointToRay(screen) : Ray{Vec3(screen, point.z - 1e5f), Vec3(0, 0, 1)};
    auto hit = IntersectPlane(ray, point, normal);
    // Without a camera, a miss is tried again from the far side of the pivot, looking back along
    // z.
    if (!hit && !camera) hit = IntersectPlane(Ray{Vec3(screen, point.z + 1e5f), Vec3(0, 0, -1)}, point, normal);
    if (!hit) return false;
    world = *hit;
    return true;
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera* camera, Vec2& local) {
    Vec3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screen, camera, world)) return false;
    local = Vec2(rect.transform().InverseTransformPoint(world));
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screen, const Camera* camera) {
    Vec2 local;
    // The local point and the rectangle are both relative to the pivot; on a miss the unset point
    // is not read.
    return ScreenPointToLocalPointInRectangle(rect, screen, camera, local) && rect.rect().Contains(local);
}

}  // namespace Engine
