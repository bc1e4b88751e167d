#pragma once
// What a person sees and touches, as one service of a device: the window (or nothing, headless),
// input into the event system in the input phase, and in the render phase the world, the
// retained UI and the immediate GUI. Headless the UI and GUI are still painted (into draw data
// that is dropped), so every component runs the same code with or without a display. Installing
// it also installs the audio service: audible with a window, silent headless.
//
// Synthetic platform events (replays, tests) join the window's in the same input phase and go
// through the same translation, so a headless run drives widgets and controls as a window does.
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "engine/app/InputTranslator.h"
#include "engine/app/Window.h"
#include "engine/core/Device.h"
#include "engine/core/Event.h"
#include "engine/render/GlRenderer.h"
#include "engine/ui/UiRenderer.h"

union SDL_Event;

namespace Engine {

class GameControllers;
class GuiFrame;

struct PresentationConfig {
    bool headless = true;
    WindowConfig window;
    /// Headless: the screen size widgets lay out against.
    int headlessWidth = 1280;
    int headlessHeight = 720;
    /// [Units: texels] edge of the sun's shadow map; 0 draws no shadows
    int shadowMapSize = GlRenderer::kDefaultShadowResolution;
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
    /// The window's size in window pixels (headless: the screen's).
    Vec2 windowSize() const;

    /// Queues a synthetic event for the next input phase (see SyntheticInput.h).
    void Inject(const SDL_Event& event);
    /// Raised in every input phase after the window's events, before the queued synthetic ones
    /// are translated: a replay injects here what falls due in this frame.
    Event<> beforeInput;

    void PumpEvents() override;
    void Render() override;

private:
    void UpdateScreenSize();
    Vec2 drawableSize() const;

    Device& device_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<GuiFrame> gui_;
    std::unique_ptr<GameControllers> controllers_;
    InputTranslator input_;
    std::vector<SDL_Event> injected_;
    std::optional<std::filesystem::path> screenshot_;
    bool screenshotOk_ = true;
    bool imguiBackend_ = false;
    UiFrameStats stats_;
};

}  // namespace Engine
