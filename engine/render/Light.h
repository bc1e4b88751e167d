#pragma once
// A directional light shining along its object's forward; the scene's ambient colour is in the
// render registry. The renderer uses the first enabled light.
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace Engine {

class Light : public Component {
public:
    glm::vec4 color{1, 0.97f, 0.9f, 1};
    float intensity = 1;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
