// The death and game-over screens of the match HUD in a window (an Xvfb the test starts, or
// SDL's offscreen driver), driven through the HUD's operations as the match manager drives them.
// The screenshots stay in the build folder's "screens" for people to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/engine/app/PngImage.h"
#include "tests/engine/app/TestDisplay.h"
#include "engine/app/Presentation.h"
#include "engine/core/Device.h"
#include "engine/net/NetworkManager.h"
#include "engine/ui/Text.h"
#include "game/GameSetup.h"
#include "game/combat/Player.h"
#include "game/core/GameManager.h"
#include "game/core/NetworkManagerCustom.h"
#include "game/ui/UIGame.h"
#include "game/ui/UIJoystick.h"

using namespace Ruckmoor;

TEST(HudScreens, TheDeathCountdownAndTheGameOverMenuOnScreen) {
    Engine::Testing::TestDisplay display(1280, 720);
    const std::filesystem::path dir = std::filesystem::path(RUCKMOOR_SCREENS);
    std::filesystem::create_directories(dir);
    for (int attempt = 0; attempt < 2; ++attempt) {
        Engine::Device device(Engine::DeviceConfig{.manualRealTime = true, .assetRoot = RUCKMOOR_ASSETS,
                                                   .stderrLevel = Engine::LogLevel::Error});
        Engine::Device::Scope scope(device);
        RegisterGameTypes();
        Engine::PresentationConfig config;
        config.headless = false;
        config.window.vsync = false;
        Engine::Presentation& presentation = Engine::Presentation::Install(device, config);
        if (!presentation.windowed()) {
            if (display.how() != "offscreen") {
                display.UseOffscreen();
                continue;
            }
            GTEST_SKIP() << "no display: neither Xvfb nor SDL's offscreen driver gave an OpenGL 3.3 window";
        }
        device.settings.Set("net.port", 0);
        device.settings.Set("net.listenAddress", "127.0.0.1");
        device.settings.Set("net.advertiseAddress", "127.0.0.1");
        InstallGameServices(device);
        device.scenes.LoadBuildList(std::filesystem::path(RUCKMOOR_ASSETS) / "scenes" / "build.json");
        device.scenes.LoadScene(0);
        for (int i = 0; i < 3; ++i) device.RunFrame(1.0f / 60);
        NetworkManagerCustom::StartMatch(NetworkMode::Offline);
        for (int i = 0; i < 120 && (!GameManager::GetInstance() || !GameManager::GetInstance()->ui); ++i)
            device.RunFrame(1.0f / 60);
        ASSERT_NE(GameManager::GetInstance(), nullptr);
        GameManager& match = *GameManager::GetInstance();
        UIGame& hud = *match.ui.Get();
        auto screenshot = [&](const char* name) {
            presentation.RequestScreenshot(dir / name);
            device.RunFrame(1.0f / 60);
            EXPECT_TRUE(presentation.screenshotOk());
            return Engine::Testing::PngImage::Load(dir / name);
        };

        hud.SetDeathText("Bot 7", match.teams[1]);
        hud.SetSpawnDelay(2.4f);
        const Engine::Testing::PngImage death = screenshot("death.png");
        ASSERT_EQ(death.w, 1280) << display.how();
        // the countdown "3" in yellow after "RESPAWN IN", below the middle where the killer
        // camera leaves the killer standing; the sticks hidden
        bool yellow = false;
        for (int x = 676; x < 730 && !yellow; ++x) {
            const glm::ivec3 p = death.Pixel(x, 530);
            yellow = p.x > 180 && p.y > 150 && p.z < 120;
        }
        EXPECT_TRUE(yellow) << "the countdown digit";
        EXPECT_LT(death.Pixel(180, 540).x + death.Pixel(180, 540).y, 300) << "no move stick while dead";

        hud.DisableDeath();
        hud.SetGameOverText(match.teams[0]);
        const Engine::Testing::PngImage winner = screenshot("gameover-text.png");
        bool red = false;
        for (int x = 500; x < 760 && !red; ++x) {
            const glm::ivec3 p = winner.Pixel(x, 320);
            red = p.x > 150 && p.y < 90 && p.z < 90;
        }
        EXPECT_TRUE(red) << "the winning team's name in its colour";

        hud.ShowGameOver();
        const Engine::Testing::PngImage menu = screenshot("gameover-menu.png");
        const glm::ivec3 playAgain = menu.Pixel(450, 420);  // left part of the green button, clear of its label
        EXPECT_GT(playAgain.y, playAgain.x + 40);
        EXPECT_GT(playAgain.y, playAgain.z + 40);
        EXPECT_TRUE(hud.GameOverMenuShown());
        device.FindService<Engine::NetworkManager>()->Shutdown(true);
        device.RunFrame(1.0f / 60);
        return;
    }
}

// The display stack leaks a little of its own on the way out (D-Bus inside SDL, Mesa's driver).
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
