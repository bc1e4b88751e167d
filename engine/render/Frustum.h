#pragma once
// The six planes of a view's clip volume, taken from its view-projection matrix, for leaving
// out what a camera (or the sun's shadow view) cannot see: bounding spheres wholly outside one
// plane are not drawn.
#include <array>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Transform.h"

namespace Engine {

class Frustum {
public:
    /// Works for perspective and orthographic projections alike (OpenGL clip space).
    explicit Frustum(const glm::mat4& viewProjection);

    /// False only when the sphere lies wholly outside the volume.
    bool Sees(Vec3 centre, float radius) const;

    /// The bounding sphere, in the world, of a mesh whose vertices lie within `meshRadius` of its
    /// origin, drawn with `model`.
    static std::pair<Vec3, float> WorldBounds(const glm::mat4& model, float meshRadius);

private:
    std::array<glm::vec4, 6> planes_;  ///< xyz inward normal (unit length), w offset
};

}  // namespace Engine
