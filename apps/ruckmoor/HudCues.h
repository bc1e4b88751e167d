#pragma once
// The match HUD's screens as cues of a run, for tests and shortcuts: a screenshot of the death
// screen, the winner, the game-over menu or a match notice once it has shown for half a second
// (--screenshot-when), optionally ending the run once that shot is written
// (--exit-after-screenshot), and a button of the game-over menu pressed whenever that menu shows
// (--game-over-action).
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/core/Object.h"
#include "game/ui/UIGame.h"

namespace Engine {
class Device;
class Presentation;
}  // namespace Engine

namespace Ruckmoor {

enum class GameOverChoice { PlayAgain, MainMenu };

/// "death", "game-over" or "game-over-menu"; none for any other text.
std::optional<HudScreen> ParseHudScreenName(std::string_view name);
/// "play-again" or "main-menu"; none for any other text.
std::optional<GameOverChoice> ParseGameOverChoice(std::string_view name);

class HudCues {
public:
    /// [Units: s of game time] a screen shows this long before its picture is taken
    static constexpr float kSettle = 0.5f;

    std::optional<HudScreen> screenshotWhen;
    /// The screenshot is due once a match notice has shown for kSettle (--screenshot-when notice).
    bool screenshotOnNotice = false;
    std::filesystem::path screenshot;
    std::optional<GameOverChoice> gameOverAction;
    /// Ends the run once the --screenshot-when shot is on disk, so a shot costs no more frames.
    bool exitAfterScreenshot = false;

    /// Runs before each frame of the device.
    void BeforeFrame(Engine::Device& device, Engine::Presentation& presentation);
    /// False while a screenshot is due that no frame has been asked for yet.
    bool screenshotTaken() const { return !(screenshotWhen || screenshotOnNotice) || shot_; }

private:
    static bool NoticeShown(Engine::Device& device);

    std::optional<float> shownSince_;
    bool shot_ = false;
    bool quitAsked_ = false;
    Engine::Handle<UIGame> pressedOn_;  ///< the HUD whose game-over menu was answered
};

}  // namespace Ruckmoor
