#include "engine/app/GameControllers.h"

#include <algorithm>

#include <SDL.h>

#include "engine/core/Log.h"

namespace Engine {

GameControllers::GameControllers() {
    // without the subsystem a desktop plays on keyboard and mouse alone
    initialised_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!initialised_) LogWarning(std::string("Game controllers unavailable: ") + SDL_GetError());
}

GameControllers::~GameControllers() {
    for (void* c : open_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GameControllers::Handle(const SDL_Event& e) {
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        // "which" is a device index here; a controller already open reports its instance again
        if (!initialised_ || SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(e.cdevice.which)))
            return;
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
            open_.push_back(c);
            LogInfo(std::string("Game controller connected: ") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
        }
        return;
    }
    if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        // "which" is the instance id here
        if (SDL_GameController* c = SDL_GameControllerFromInstanceID(e.cdevice.which)) {
            std::erase(open_, static_cast<void*>(c));
            SDL_GameControllerClose(c);
            LogInfo("Game controller disconnected");
        }
    }
}

}  // namespace Engine
