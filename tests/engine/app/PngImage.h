#pragma once
// A screenshot read back for checks: RGB rows from the top, empty when the file could not be read.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <stb/stb_image.h>

#include "engine/core/Transform.h"

namespace Engine::Testing {

struct PngImage {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;

    static PngImage Load(const std::filesystem::path& file) {
        PngImage png;
        int channels = 0;
        unsigned char* data = stbi_load(file.c_str(), &png.w, &png.h, &channels, 3);
        if (data) png.rgb.assign(data, data + static_cast<size_t>(png.w) * png.h * 3);
        stbi_image_free(data);
        return png;
    }
    /// Pixels where some channel differs from `other`'s by more than `tolerance` (same sizes).
    size_t PixelsDifferingFrom(const PngImage& other, int tolerance) const {
        size_t n = 0;
        for (size_t i = 0; i + 2 < rgb.size() && i + 2 < other.rgb.size(); i += 3)
            n += std::abs(rgb[i] - other.rgb[i]) > tolerance || std::abs(rgb[i + 1] - other.rgb[i + 1]) > tolerance ||
                 std::abs(rgb[i + 2] - other.rgb[i + 2]) > tolerance;
        return n;
    }
    /// The colour at a screen point (origin bottom left, as the camera's screen space).
    glm::ivec3 At(Vec2 screen) const { return Pixel(static_cast<int>(screen.x), h - 1 - static_cast<int>(screen.y)); }
    /// The colour of the pixel in column `x`, row `y` from the top (as image viewers count).
    glm::ivec3 Pixel(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        return {p[0], p[1], p[2]};
    }
    /// Red + green + blue of that pixel.
    int Brightness(int x, int y) const {
        const glm::ivec3 p = Pixel(x, y);
        return p.x + p.y + p.z;
    }
};

}  // namespace Engine::Testing
