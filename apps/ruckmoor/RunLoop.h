#pragma once
// Drives one device's frames: a fixed frame time, paced to real time times `speed`
// (0: as fast as possible), until a frame or time limit or a quit request.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace Engine {
class Device;
class Presentation;
}

namespace Ruckmoor {

struct RunLimits {
    float fixedDt = 1.0f / 60.0f;          ///< [Units: s] game frame time
    float speed = 1.0f;                    ///< [Limit: >= 0] 0 runs unpaced
    std::optional<uint64_t> frames;        ///< stop after this many frames
    std::optional<double> seconds;         ///< stop after this much game time
    /// Runs before each frame with the number of frames already run.
    std::function<void(uint64_t)> beforeFrame;
};

/// Returns the number of frames run.
uint64_t RunHeadless(Engine::Device& device, const RunLimits& limits);

/// Runs frames with the real frame time (the window's pace) until a limit or a quit request.
/// With `screenshot` set, the last frame allowed by `limits.frames` or `limits.seconds` is written
/// there as PNG.
/// Returns the number of frames run.
uint64_t RunWindowed(Engine::Device& device, const RunLimits& limits, Engine::Presentation& presentation,
                     const std::optional<std::filesystem::path>& screenshot);

/// Asks the running loop to stop at the end of its frame (signal-safe).
void RequestStop();

}  // namespace Ruckmoor
