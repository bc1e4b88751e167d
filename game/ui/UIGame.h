#pragma once
// The heads-up display of a match scene: the two on-screen joysticks, team bars and scores, the
// local player's kill counter, the career score with its rank badge, the death and countdown
// texts, the game-over text and menu, the quit menu and the joystick sensitivity slider. The
// match manager holds it and drives it; it also owns the way back to the main menu.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/net/ReplicatedList.h"

namespace Engine {
class Animator;
class Image;
class SceneObject;
class Slider;
class Sprite;
class Template;
class Text;
}  // namespace Engine

namespace Ruckmoor {

class UIJoystick;
struct Team;

class UIGame : public Engine::Component {
public:
    /// Entry 0 moves the local player, entry 1 aims and fires.
    std::vector<Engine::Handle<UIJoystick>> controls;
    std::vector<Engine::Handle<Engine::Slider>> teamSize;  ///< by team index
    std::vector<Engine::Handle<Engine::Text>> teamScore;   ///< by team index; each plays "Animation"
    Engine::Handle<Engine::Animator> FlagAnimation;
    std::vector<std::shared_ptr<Engine::Sprite>> rankImages;  ///< 8 badges, lowest rank first
    std::vector<Engine::Handle<Engine::Text>> killCounter;    ///< entry 0: the local player's kills
    Engine::Handle<Engine::Image> MainRankImage;
    Engine::Handle<Engine::SceneObject> RankingMenu;
    Engine::Handle<Engine::Text> GlobalScore;
    const Engine::Template* aimIndicator = nullptr;
    Engine::Handle<Engine::Text> deathText;
    Engine::Handle<Engine::Text> spawnDelayText;
    Engine::Handle<Engine::Slider> JoystickFeel;  ///< steering sensitivity read by the controls
    Engine::Handle<Engine::Text> gameOverText;
    Engine::Handle<Engine::SceneObject> gameOverMenu;
    Engine::Handle<Engine::SceneObject> gameQuitMenu;

    void UpdateCareerScore();
    void SetRankImage(int kills);
    void OnTeamSizeChanged(const Engine::ListChange<int32_t>& change);
    void OnTeamScoreChanged(const Engine::ListChange<int32_t>& change);
    void SetDeathText(const std::string& playerName, const Team& team);
    void SetSpawnDelay(float seconds);
    void DisableDeath();
    void SetGameOverText(const Team& team);
    void ShowGameOver();
    void Disconnect();

private:
    int careerScore = 0;
};

}  // namespace Ruckmoor
