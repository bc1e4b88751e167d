#include "engine/app/Presentation.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>

#include <utility>

#include "engine/app/GameControllers.h"
#include "engine/app/InputState.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/core/Viewer.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/GlShaders.h"
#include "engine/render/Screen.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Gui.h"
#include "engine/ui/GuiFrame.h"
#include "engine/ui/LinkOpener.h"

namespace Engine {

Presentation& Presentation::Install(Device& device, const PresentationConfig& config) {
    Presentation& presentation = device.AddService<Presentation>(device, config);
    Viewer::Of(device).looking = presentation.windowed();
    // sound follows the window: a headless run is silent but keeps every source's state
    Device::Scope scope(device);
    AudioService::Install(device, presentation.windowed() ? OpenAlBackend::Open() : nullptr);
    return presentation;
}

Presentation::Presentation(Device& device, const PresentationConfig& config) : device_(device) {
    Device::Scope scope(device);
    gui_ = std::make_unique<GuiFrame>();
    if (!config.headless) {
        window_ = Window::Create(config.window);
        if (!window_) device.log.Warning("No display for a window; running headless");
    }
    if (!window_) {
        Screen::Of(device) = Screen{config.headlessWidth, config.headlessHeight};
        return;
    }
    try {
        renderer_ = std::make_unique<GlRenderer>(config.shadowMapSize);
        device.log.Info("Renderer: " + GlRenderer::ContextVersion());
    } catch (const std::exception& e) {
        device.log.Error(std::string("Renderer: ") + e.what() + "; running headless");
        window_.reset();
        Screen::Of(device) = Screen{config.headlessWidth, config.headlessHeight};
        return;
    }
    gui_->MakeCurrent();
    imguiBackend_ = ImGui_ImplOpenGL3_Init(GlShaders::VersionLine());
    SetLinkHandler(device, [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
    controllers_ = std::make_unique<GameControllers>();
    UpdateScreenSize();
}

Presentation::~Presentation() {
    if (imguiBackend_) {
        gui_->MakeCurrent();
        ImGui_ImplOpenGL3_Shutdown();
    }
    renderer_.reset();  // GL objects go before their context
    gui_.reset();
    controllers_.reset();  // before the window, whose end may end SDL
    window_.reset();
}

void Presentation::UpdateScreenSize() {
    const Vec2 size = window_->drawableSize();
    Screen::Of(device_) = Screen{static_cast<int>(size.x), static_cast<int>(size.y)};
}

Vec2 Presentation::windowSize() const { return window_ ? window_->windowSize() : Screen::Of(device_).size(); }
Vec2 Presentation::drawableSize() const { return window_ ? window_->drawableSize() : Screen::Of(device_).size(); }

void Presentation::Inject(const SDL_Event& event) { injected_.push_back(event); }

void Presentation::PumpEvents() {
    EventSystem& events = EventSystem::Of(device_);
    InputState& state = InputState::Of(device_);
    state.BeginFrame();
    if (window_) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) device_.RequestQuit();
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateScreenSize();
            controllers_->Handle(e);
            input_.Translate(e, window_->windowSize(), window_->drawableSize(), events, state);
        }
    }
    beforeInput.Invoke();
    for (const SDL_Event& e : std::exchange(injected_, {})) input_.Translate(e, windowSize(), drawableSize(), events, state);
    events.Process(device_);
}

void Presentation::Render() {
    if (!window_) {
        // headless devices without any UI (servers, most test devices) skip the 2D frame
        if (CanvasRegistry::Of(device_).canvases.empty() && GuiRegistry::Of(device_).drawers.empty()) return;
        // the layout still places what pointer events hit, and the overlays still record their calls
        PaintUiFrame(device_, *gui_, nullptr, &stats_, RetainedUi::LayoutOnly);
        return;
    }
    renderer_->RenderWorld(device_, Camera::MainOf(device_));
    gui_->MakeCurrent();
    if (imguiBackend_) ImGui_ImplOpenGL3_NewFrame();
    ImDrawData* data = PaintUiFrame(
        device_, *gui_,
        [this](const TexturePtr& t) { return reinterpret_cast<void*>(static_cast<intptr_t>(renderer_->TextureId(t))); },
        &stats_);
    if (imguiBackend_ && data) ImGui_ImplOpenGL3_RenderDrawData(data);
    if (screenshot_) {
        const Screen& s = Screen::Of(device_);
        screenshotOk_ = WritePng(ReadBackBuffer(s.width, s.height), *screenshot_);
        screenshot_.reset();
    }
    window_->Swap();
}

}  // namespace Engine
