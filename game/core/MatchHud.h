#pragma once
// What the match manager asks of the HUD its scene names ("ui"). The HUD takes up the match once,
// when the scene is loaded, and from then on listens to the match's display events and team
// lists: the match never drives it. The HUD component implements it; the match finds it among
// the named object's components.
namespace Ruckmoor {

class GameManager;

class MatchHud {
public:
    virtual ~MatchHud() = default;

    /// From now on shows `match`: subscribes to its display events and becomes its `ui`.
    virtual void Follow(GameManager& match) = 0;
    /// A device that arrives after the end of the match leaves by the HUD's way to the menu.
    virtual void Disconnect() = 0;
    /// The game-over menu has replaced the winner text.
    virtual bool GameOverMenuShown() const = 0;
};

}  // namespace Ruckmoor
