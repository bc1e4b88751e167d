/*
 * Owns SDL's video subsystem, one window and its GL context as a unit. Create acquires them in
 * that order and the destructor gives them back in reverse, so an existing Window has all three.
 * The constructor is private, which leaves Create as the way in and a null pointer as the sign of
 * failure.
 */
#include "engine/app/Window.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace Engine {

// Each failing step undoes the ones before it. SDL counts the uses of a subsystem, so every
// successful init here needs exactly one quit.
std::unique_ptr<Window> Window::Create(const WindowConfig& config) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LogError(std::string("Window: no video: ") + SDL_GetError());
        return nullptr;
    }
    // set before the window exists: SDL picks the GL library (GLX or EGL) when it creates it
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    // Asks for 3.0 with OpenGL ES and 3.3 otherwise; the major version is 3 for both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, config.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, config.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // The high-DPI flag allows a surface with more pixels than the window has units, which is why
    // the two sizes are queried separately.
    SDL_Window* window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                          config.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        LogError(std::string("Window: cannot open: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        LogError(std::string("Window: no ") + (config.gles ? "OpenGL ES 3.0" : "OpenGL 3.3") + " context: " + SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Acts on the current context, which SDL_GL_CreateContext has just made current.
    SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
    // SDL sends text events only while text input is on; the translator hands them to the event
    // system.
    SDL_StartTextInput();
    return std::unique_ptr<Window>(new Window(window, context));
}

Window::~Window() {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();  // the last user also ends SDL's D-Bus link
}

Vec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return Vec2(w, h);
}

Vec2 Window::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return Vec2(w, h);
}

// With vsync on, this may wait for the display's next refresh.
void Window::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace Engine
