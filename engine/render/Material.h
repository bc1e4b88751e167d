#pragma once
// A surface description shared by renderers: a name, a colour and an optional procedural
// pattern. Teams hand their material to the renderers of their soldiers, so the team colour is
// read from here.
#include <memory>
#include <string>

#include <glm/vec4.hpp>

#include "engine/render/SurfacePattern.h"

namespace Engine {

class Material {
public:
    Material(std::string name, glm::vec4 color) : name(std::move(name)), color(color) {}
    static std::shared_ptr<Material> Create(std::string name, glm::vec4 color) {
        return std::make_shared<Material>(std::move(name), color);
    }

    std::string name;
    glm::vec4 color;  ///< linear RGBA, each 0..1
    SurfacePattern pattern = SurfacePattern::None;
    glm::vec4 patternColor{0.2f, 0.2f, 0.2f, 1};  ///< seams, frames, hoops and every other stripe
    float patternScale = 1;                        ///< [Units: world units] [Limit: > 0] see SurfacePattern
    /// Glows in its own colour: no light, shadow or fog changes it, and it casts no shadow.
    bool unlit = false;
};

}  // namespace Engine
