#include "game/ui/ScreenEdge.h"

#include <algorithm>
#include <cmath>

namespace Ruckmoor {

std::optional<EdgeMarker> EdgeMarkerFor(Engine::Vec3 projected, Engine::Vec2 screen, float inset) {
    const bool behind = projected.z <= 0;
    const Engine::Vec2 p(projected.x, projected.y);
    if (!behind && p.x >= inset && p.y >= inset && p.x <= screen.x - inset && p.y <= screen.y - inset) return std::nullopt;
    const Engine::Vec2 middle = screen * 0.5f;
    Engine::Vec2 way = p - middle;
    // a point behind the camera projects mirrored through the middle: turn it round
    if (behind) way = -way;
    if (glm::length(way) < 1e-3f) way = Engine::Vec2(0, 1);  // straight behind: at the bottom
    const Engine::Vec2 direction = glm::normalize(way);
    const Engine::Vec2 half = middle - Engine::Vec2(inset);
    const float sx = std::abs(direction.x) > 1e-6f ? half.x / std::abs(direction.x) : INFINITY;
    const float sy = std::abs(direction.y) > 1e-6f ? half.y / std::abs(direction.y) : INFINITY;
    const float reach = std::max(0.0f, std::min(sx, sy));
    return EdgeMarker{middle + direction * reach, direction};
}

}  // namespace Ruckmoor
