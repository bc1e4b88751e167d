#pragma once
// The SDL2 window with an OpenGL 3.3 core context, or an OpenGL ES 3.0 one (the phones' API, which
// the renderer also speaks). Creation fails (returns null, logged) when there is no display or no
// such context, so callers can fall back to headless.
#include <memory>
#include <string>

#include "engine/core/Transform.h"

struct SDL_Window;

namespace Engine {

struct WindowConfig {
    std::string title = "Ruckmoor";
    int width = 1280;   ///< [Units: px] a phone held sideways
    int height = 720;
    bool vsync = true;
    bool gles = false;  ///< an OpenGL ES 3.0 context instead of OpenGL 3.3 core
};

class Window {
public:
    static std::unique_ptr<Window> Create(const WindowConfig& config);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* handle() const { return window_; }
    /// The size of the GL surface in pixels (differs from the window size on high-DPI screens).
    Vec2 drawableSize() const;
    Vec2 windowSize() const;
    void Swap();

private:
    Window(SDL_Window* window, void* context) : window_(window), context_(context) {}
    SDL_Window* window_;
    void* context_;
};

}  // namespace Engine
