/*
 * Copies the finished frame out of the back buffer as an opaque, top-down RGBA image, which a
 * separate step encodes as PNG.
 */
#include "engine/render/Screenshot.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstring>

#include <stb_image_write.h>

#include "engine/core/Log.h"

namespace Engine {

FrameImage ReadBackBuffer(int width, int height) {
    FrameImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    std::vector<uint8_t> raw(image.rgba.size());
    // Rows arrive without padding, matching the width * 4 stride of the copy below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    const size_t row = static_cast<size_t>(width) * 4;
    // With a height of 720, image row 0 takes raw row 719 and image row 719 takes raw row 0.
    for (int y = 0; y < height; ++y)  // GL rows run bottom to top
        std::memcpy(&image.rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(height - 1 - y) * row], row);
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;  // the window is opaque
    return image;
}

bool WritePng(const FrameImage& image, const std::filesystem::path& file) {
    if (image.width <= 0 || image.height <= 0) {
        LogError("Screenshot: empty image, nothing written to " + file.string());
        return false;
    }
    // The last argument is the byte distance between row starts.
    if (!stbi_write_png(file.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        LogError("Screenshot: could not write " + file.string());
        return false;
    }
    LogInfo("Screenshot written to " + file.string());
    return true;
}

}  // namespace Engine
