#pragma once
// Reading the GL back buffer into memory and writing it as PNG.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace Engine {

struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  ///< rows top to bottom

    /// [Limit: inside the image]; y = 0 is the top row.
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

/// The current framebuffer of the current GL context (call before swapping).
FrameImage ReadBackBuffer(int width, int height);
/// False (logged) when the file cannot be written.
bool WritePng(const FrameImage& image, const std::filesystem::path& file);

}  // namespace Engine
