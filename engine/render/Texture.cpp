/*
 * Converts between float colours and the bytes of the image, ignoring writes and returning
 * transparent black for reads outside it.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
// 0.5 becomes 127.5 and rounds to 128; values outside 0..1 are clamped first.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

// Leaves `version` alone, so the caller bumps it after a batch of writes.
void Texture::SetPixel(int x, int y, glm::vec4 rgba) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = ToByte(rgba.x);
    p[1] = ToByte(rgba.y);
    p[2] = ToByte(rgba.z);
    p[3] = ToByte(rgba.w);
}

glm::vec4 Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return glm::vec4(0);
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

}  // namespace Engine
