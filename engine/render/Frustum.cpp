#include "engine/render/Frustum.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace Engine {

Frustum::Frustum(const glm::mat4& viewProjection) {
    const glm::mat4 m = glm::transpose(viewProjection);  // rows as columns
    // each plane: the fourth row plus or minus one of the first three (clip -w <= x, y, z <= w)
    for (int axis = 0; axis < 3; ++axis) {
        planes_[axis * 2] = m[3] + m[axis];
        planes_[axis * 2 + 1] = m[3] - m[axis];
    }
    for (glm::vec4& p : planes_) p /= glm::length(Vec3(p));
}

bool Frustum::Sees(Vec3 centre, float radius) const {
    return std::all_of(planes_.begin(), planes_.end(),
                       [&](const glm::vec4& p) { return glm::dot(Vec3(p), centre) + p.w >= -radius; });
}

std::pair<Vec3, float> Frustum::WorldBounds(const glm::mat4& model, float meshRadius) {
    const float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    return {Vec3(model[3]), meshRadius * scale};
}

}  // namespace Engine
