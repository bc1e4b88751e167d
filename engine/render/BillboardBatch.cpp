#include "engine/render/BillboardBatch.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace Engine {

namespace {
// a round sprite comes this part of its diameter nearer, and never nearer than kNearest
constexpr float kPullTowardsCamera = 0.4f;
constexpr float kNearest = 0.5f;  ///< [Units: world units]
// streaks shorter than this part of their width on screen are drawn round
constexpr float kShortestStreak = 0.25f;
}  // namespace

void BillboardBatch::Build(const std::vector<Billboard>& billboards, const View& view) {
    order_.clear();
    for (size_t i = 0; i < billboards.size(); ++i) {
        const float depth = glm::dot(billboards[i].position - view.position, view.forward);
        if (depth > 0) order_.emplace_back(depth, i);
    }
    // farthest first; equal depths keep their order, so a frame is the same on every driver
    std::stable_sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    vertices_.clear();
    vertices_.reserve(order_.size() * 6 * kFloatsPerVertex);
    for (const auto& [depth, index] : order_) {
        const Billboard& b = billboards[index];
        const Vec3 centre = b.position - b.stretch * 0.5f;
        const Vec3 toCentre = centre - view.position;
        const float distance = glm::length(toCentre);
        const Vec3 viewDir = distance > 1e-5f ? toCentre / distance : view.forward;
        // the streak as seen: its part across the line of sight
        const Vec3 across = b.stretch - viewDir * glm::dot(b.stretch, viewDir);
        const float length = glm::length(across);
        if (length > b.size * kShortestStreak) {
            const Vec3 along = across / length;
            const Vec3 side = glm::normalize(glm::cross(viewDir, along));
            AddQuad(b, centre, along * (length + b.size) * 0.5f, side * b.size * 0.5f, true);
            continue;
        }
        const float pull = std::clamp(depth - kNearest, 0.0f, b.size * kPullTowardsCamera);
        AddQuad(b, b.position - viewDir * pull, view.right * b.size * 0.5f, view.up * b.size * 0.5f, false);
    }
}

void BillboardBatch::AddQuad(const Billboard& b, Vec3 centre, Vec3 axisU, Vec3 axisV, bool streak) {
    const float shape = static_cast<float>(b.shape) + (streak ? 4.0f : 0.0f);
    const float seed = std::clamp(b.seed, 0.0f, 0.999f) + (b.blend == BillboardBlend::Additive ? 2.0f : 0.0f);
    static constexpr float kCorners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (const auto& [u, v] : kCorners) {
        const Vec3 p = centre + axisU * u + axisV * v;
        vertices_.insert(vertices_.end(), {p.x, p.y, p.z, b.color.x, b.color.y, b.color.z, b.color.w, u, v, shape, seed});
    }
}

}  // namespace Engine
