#pragma once
// The heads-up display of a match scene: the two on-screen joysticks, team bars and scores, the
// local player's kill counter, the career score with its rank badge, the death and countdown
// texts, the game-over text and menu, the quit menu and the joystick sensitivity slider. It takes
// up the match its scene names and listens to it (the match never drives it); it binds its sticks
// to the local player; it also owns the way back to the main menu.
//   UIGame.cpp       the screens, the career score and the menus
//   UIGameMatch.cpp  following the match: its display events, its team lists, the local player
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/net/ReplicatedList.h"
#include "engine/ui/Sprite.h"
#include "game/core/MatchHud.h"

namespace Engine {
class Animator;
class Image;
class SceneObject;
class Slider;
class Template;
class Text;
}  // namespace Engine

namespace Ruckmoor {

class GameManager;
class Player;
class UIJoystick;
struct Team;

/// What the HUD shows over the match, the latest of the match's course first.
enum class HudScreen { Playing, Death, GameOver, GameOverMenu };

class UIGame : public Engine::Component, public MatchHud {
public:
    /// [Units: world units] how far ahead of the muzzle the aim indicator's root hangs
    static constexpr float aimIndicatorReach = 3.0f;

    /// Entry 0 moves the local player, entry 1 aims and fires.
    std::vector<Engine::Handle<UIJoystick>> controls;
    std::vector<Engine::Handle<Engine::Slider>> teamSize;  ///< by team index
    /// The number of players of the team of the same index, in words ("3 PLAYERS") (optional).
    std::vector<Engine::Handle<Engine::Text>> teamSizeText;
    std::vector<Engine::Handle<Engine::Text>> teamScore;   ///< by team index; each plays "Animation"
    Engine::Handle<Engine::Animator> FlagAnimation;
    std::vector<Engine::SpritePtr> rankImages;              ///< 8 badges, lowest rank first
    std::vector<Engine::Handle<Engine::Text>> killCounter;  ///< entry 0: the local player's kills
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
    /// Shown behind the death texts while the local player is dead (optional).
    Engine::Handle<Engine::SceneObject> deathPanel;
    /// The local player's name and health bar, hidden while the death screen shows: the dead
    /// are already healed for their return (optional).
    Engine::Handle<Engine::SceneObject> playerPanel;
    /// Tinted with the colour of the team of the same index at the start (optional).
    std::vector<Engine::Handle<Engine::Image>> teamColorImages;
    /// Shows the name of the team of the same index (optional).
    std::vector<Engine::Handle<Engine::Text>> teamNames;
    /// The game-over menu's own line naming the winner, as gameOverText does (optional).
    Engine::Handle<Engine::Text> gameOverMenuText;

    // The career score ("RankKills") is read at the start and stored at every rise, so a run that
    // is killed mid-match keeps the kills it made.

    /// The local player was credited a kill: one more career kill, shown with its badge and stored.
    void UpdateCareerScore();
    /// The local player was credited a kill: killCounter[0] shows one more and flashes.
    void CountKill();
    /// Shows the badge of `kills` with the popup when it differs from the one shown.
    void SetRankImage(int kills);
    void OnTeamSizeChanged(const Engine::ListChange<int32_t>& change);
    /// The bar and the count of `team`'s players.
    void ShowTeamSize(size_t team, int32_t players);
    void OnTeamScoreChanged(const Engine::ListChange<int32_t>& change);
    /// Shows the lists as they are now (a device that joins a running match).
    void ShowTeams(const std::vector<int32_t>& sizes, const std::vector<int32_t>& scores);
    void ToggleControls(bool state);
    /// "KILLED BY" and the name in the team's colour; markup in the name shows as written.
    void SetDeathText(const std::string& playerName, const Team& team);
    /// [Units: s] shown rounded up; the text changes only when the shown number does.
    void SetSpawnDelay(float seconds);
    void DisableDeath();
    void SetGameOverText(const Team& team);
    void ShowGameOver();
    /// Quits the match and loads the menu scene; never fails.
    void Disconnect() override;
    void Follow(GameManager& match) override;

    // handlers bound in the scene
    void GameQuitMenu();
    void CancelQuitMenu();
    void SetSensitive();
    void GetSensitivity();
    void Restart();
    void Quit();

    int careerScoreValue() const { return careerScore; }
    /// The badge MainRankImage shows, by its place in rankImages.
    std::optional<int> ShownBadge() const;
    /// The number killCounter[0] shows (0 when it shows none).
    int KillCount() const;
    bool GameOverMenuShown() const override;
    HudScreen ShownScreen() const;

    void Awake() override;
    void Start() override;

private:
    Engine::Routine RunStart();
    /// Hangs the aim indicator ahead of the local player's muzzle.
    void AttachAimIndicator(const Player& local);
    void ShowTeamColors();
    /// The death veil in place of the player's own panel, or back.
    void ShowDeathScreen(bool shown);
    /// Shows the team lists as they are and follows each change from now on.
    void FollowTeamLists(GameManager& match);
    /// The two sticks steer and fire `local`; its steering reads the sensitivity slider.
    void BindControls(Player& local);
    /// Both sticks let go: their outputs are zero and the move stick's release stops the walk.
    void ReleaseControls();

    Engine::SubscriptionId sizeSub_ = 0, scoreSub_ = 0;

    int careerScore = 0;
    int shownSpawnDelay_ = -1;
};

}  // namespace Ruckmoor
