#pragma once
// What a person sees and touches, as one service of a device: the window (or nothing, headless),
// input into the event system in the input phase, and in the render phase the world, the
// retained UI and the immediate GUI. Headless the UI and GUI are still painted (into draw data
// that is dropped), so every component runs the same code with or without a display. Installing
// it also installs the audio service: audible with a window, silent headless.
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/app/InputTranslator.h"
#include "engine/app/Window.h"
#include "engine/core/Device.h"
#include "engine/ui/UiRenderer.h"

namespace Engine {

class GlRenderer;
class GuiFrame;

struct PresentationConfig {
    bool headless = true;
    WindowConfig window;
    /// Headless: the screen size widgets lay out against.
    int headlessWidth = 1280;
    int headlessHeight = 720;
};

class Presentation : public DeviceService {
public:
    /// Adds the service to `device`. Without a display a windowed request falls back to headless
    /// (logged), so `windowed()` tells what was made.
    static Presentation& Install(Device& device, const PresentationConfig& config);

    Presentation(Device& device, const PresentationConfig& config);
    ~Presentation() override;

    bool windowed() const { return window_ != nullptr; }
    /// Writes the back buffer of the next rendered frame as PNG (windowed only).
    void RequestScreenshot(std::filesystem::path file) { screenshot_ = std::move(file); }
    /// False when the last requested screenshot could not be written.
    bool screenshotOk() const { return screenshotOk_; }
    const UiFrameStats& lastFrame() const { return stats_; }

    void PumpEvents() override;
    void Render() override;

private:
    void UpdateScreenSize();

    Device& device_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<GuiFrame> gui_;
    InputTranslator input_;
    std::optional<std::filesystem::path> screenshot_;
    bool screenshotOk_ = true;
    bool imguiBackend_ = false;
    UiFrameStats stats_;
};

}  // namespace Engine
