#pragma once
// Opens every game controller SDL reports (at start and when plugged in later) so that its
// sticks, triggers and buttons arrive as events, and closes them when unplugged or at the end.
// Only a windowed presentation has one; headless runs get controller input only synthetically.
#include <vector>

union SDL_Event;

namespace Engine {

class GameControllers {
public:
    GameControllers();
    ~GameControllers();
    GameControllers(const GameControllers&) = delete;
    GameControllers& operator=(const GameControllers&) = delete;

    /// Opens or closes a controller on its device events; ignores every other event.
    void Handle(const SDL_Event& event);

private:
    bool initialised_ = false;
    std::vector<void*> open_;  ///< SDL_GameController handles
};

}  // namespace Engine
