#pragma once
// The look of a scene's open air: a sky gradient behind everything, ambient light that is
// brighter from above than from below, haze that fades distant surfaces into the horizon, sun
// shadows near the camera and darker feet of walls. The renderer uses the first enabled one; a
// scene without one is drawn with flat ambient light on the camera's background colour.
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace Engine {

class Environment : public Component {
public:
    glm::vec4 zenithColor{0.27f, 0.45f, 0.70f, 1};   ///< sky straight up
    glm::vec4 horizonColor{0.72f, 0.80f, 0.88f, 1};  ///< sky at the horizon, and the haze
    glm::vec4 ambientSky{0.42f, 0.46f, 0.54f, 1};    ///< ambient light on surfaces facing up
    glm::vec4 ambientGround{0.26f, 0.24f, 0.22f, 1}; ///< ambient light on surfaces facing down
    float sunGlow = 0.35f;       ///< [Limit: 0..1] brightening of the sky round the sun
    float fogStart = 30;         ///< [Units: world units] haze begins this far from the camera
    float fogEnd = 160;          ///< [Units: world units] and is at its thickest from here
    float fogMax = 0.45f;        ///< [Limit: 0..1] the thickest haze
    bool shadows = true;         ///< the first light casts shadows
    float shadowDistance = 36;   ///< [Units: world units] shadows are drawn this far ahead of the camera
    /// [Units: world units] surfaces below this height darken towards the floor (0: none)
    float occlusionHeight = 1.2f;
    float occlusionStrength = 0.35f;  ///< [Limit: 0..1] darkening at floor level

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
