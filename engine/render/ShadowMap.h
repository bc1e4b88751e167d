#pragma once
// Sun shadows: a depth image of the scene seen from the light, covering a square of ground
// ahead of the camera, which the lit shader compares against (one tap filtered over four
// texels, so edges are soft). Needs a current GL context for its whole life, as the renderer
// does.
#include <cstdint>

#include <glm/mat4x4.hpp>

#include "engine/core/Transform.h"

namespace Engine {

class ShadowMap {
public:
    /// @param resolution  [Units: texels] edge of the depth image [Limit: 64..8192]
    explicit ShadowMap(int resolution);
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    /// The light's view and projection covering the circle of `radius` round `focus`, moved in
    /// whole texels only, so shadow edges stand still while the camera glides.
    static glm::mat4 FitLightView(Vec3 lightDirection, Vec3 focus, float radius, int resolution);
    /// Where the shadow square goes for a camera at `position` looking along `forward`: the
    /// ground `distance` ahead, as centre and radius.
    static std::pair<Vec3, float> FocusAhead(Vec3 position, Vec3 forward, float distance);

    /// Renders depth into the map from now until End (binds its framebuffer and program).
    void Begin(const glm::mat4& lightViewProjection);
    void Draw(const glm::mat4& model, uint32_t vao, int32_t indexCount);
    /// Back to the default framebuffer with a `width` x `height` viewport.
    void End(int width, int height);

    uint32_t texture() const { return texture_; }
    int resolution() const { return resolution_; }

private:
    int resolution_;
    uint32_t texture_ = 0, framebuffer_ = 0, program_ = 0;
    int32_t modelAt_ = -1;
};

}  // namespace Engine
