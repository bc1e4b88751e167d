#include "HudCues.h"

#include "engine/app/Presentation.h"
#include "engine/core/Device.h"
#include "game/core/GameManager.h"
#include "game/core/MatchNotices.h"
#include "game/ui/HudOverlay.h"

namespace Ruckmoor {

std::optional<HudScreen> ParseHudScreenName(std::string_view name) {
    if (name == "death") return HudScreen::Death;
    if (name == "game-over") return HudScreen::GameOver;
    if (name == "game-over-menu") return HudScreen::GameOverMenu;
    return std::nullopt;
}

std::optional<GameOverChoice> ParseGameOverChoice(std::string_view name) {
    if (name == "play-again") return GameOverChoice::PlayAgain;
    if (name == "main-menu") return GameOverChoice::MainMenu;
    return std::nullopt;
}

bool HudCues::NoticeShown(Engine::Device& device) {
    const MatchNotice* notice = MatchNotices::Of(device).latest();
    const float age = notice ? device.time.time - notice->postedAt : -1;
    return notice && age >= 0 && age < HudOverlay::kNoticeFor;
}

void HudCues::BeforeFrame(Engine::Device& device, Engine::Presentation& presentation) {
    // the shot asked for before the last frame was written at that frame's end
    if (exitAfterScreenshot && shot_ && !quitAsked_) {
        quitAsked_ = true;
        device.log.Info("The screenshot is written: stopping");
        device.RequestQuit();
        return;
    }
    const GameManager* match = GameManager::GetInstance();
    UIGame* hud = match ? match->ui.Get() : nullptr;
    if (!hud) return;
    const HudScreen shown = hud->ShownScreen();
    if ((screenshotWhen || screenshotOnNotice) && !shot_) {
        if (screenshotOnNotice ? !NoticeShown(device) : shown != *screenshotWhen) {
            shownSince_.reset();
        } else if (!shownSince_) {
            shownSince_ = device.time.time;
        } else if (device.time.time - *shownSince_ >= kSettle) {
            presentation.RequestScreenshot(screenshot);  // written at the end of the coming frame
            shot_ = true;
        }
    }
    if (gameOverAction && shown == HudScreen::GameOverMenu && pressedOn_.Get() != hud) {
        pressedOn_ = hud;
        if (*gameOverAction == GameOverChoice::PlayAgain) hud->Restart();
        else hud->Quit();
    }
}

}  // namespace Ruckmoor
