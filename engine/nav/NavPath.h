#pragma once
// A path over the navigation mesh, as the corners an agent walks straight between.
#include <vector>

#include "engine/core/Transform.h"

namespace Engine {

enum class PathStatus {
    Complete,  ///< ends at the destination
    Partial,   ///< the destination is unreachable: ends at the reachable point nearest to it
    Failed,    ///< no path: start or destination is not near the mesh, or there is no mesh
};

struct NavPath {
    PathStatus status = PathStatus::Failed;
    std::vector<Vec3> corners;  ///< start first, end last; empty when Failed

    /// [Units: world units] along the corners
    float Length() const {
        float total = 0;
        for (size_t i = 1; i < corners.size(); ++i) total += glm::length(corners[i] - corners[i - 1]);
        return total;
    }
};

}  // namespace Engine
