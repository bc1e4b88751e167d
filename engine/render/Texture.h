#pragma once
// An RGBA8 image in memory. The GPU copy is made by the renderer when first drawn and renewed
// when `version` changes; headless runs never make one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

namespace Engine {

class Texture {
public:
    Texture(std::string name, int width, int height)
        : name(std::move(name)), width(width), height(height),
          pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0) {}

    /// [Limit: 0 <= x < width, 0 <= y < height]; y = 0 is the top row.
    void SetPixel(int x, int y, glm::vec4 rgba);
    glm::vec4 GetPixel(int x, int y) const;

    std::string name;
    int width;
    int height;
    std::vector<uint8_t> pixels;  ///< rows top to bottom, 4 bytes per pixel
    uint64_t version = 1;         ///< bump after changing pixels
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace Engine
