#pragma once
// A surface description shared by renderers: a name and a colour. Teams hand their material to
// the renderers of their soldiers, so the team colour is read from here.
#include <memory>
#include <string>

#include <glm/vec4.hpp>

namespace Engine {

class Material {
public:
    Material(std::string name, glm::vec4 color) : name(std::move(name)), color(color) {}
    static std::shared_ptr<Material> Create(std::string name, glm::vec4 color) {
        return std::make_shared<Material>(std::move(name), color);
    }

    std::string name;
    glm::vec4 color;  ///< linear RGBA, each 0..1
};

}  // namespace Engine
