// The main menu on a device running the real menu scene: first-start defaults, widgets filled
// from the store, the play buttons, the restart, the settings window and the start time-out.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Device.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/RelayTransport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RateUsDialog.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/GameSetup.h"
#include "game/core/Encryptor.h"
#include "game/core/NetworkManagerCustom.h"
#include "game/core/PrefsKeys.h"
#include "game/presentation/AudioManager.h"
#include "game/ui/DebugGui.h"
#include "game/ui/MenuRecord.h"
#include "game/ui/UIMain.h"

using namespace Ruckmoor;
using Engine::LogLevel;

namespace {

// A loopback UDP port held by the test, so the game cannot listen on it.
// While it stands, this device can listen on no port at all (an address no machine here has),
// so every host start fails; afterwards it listens as configured again.
struct NoListening {
    Engine::RelayTransport& relay;
    std::string kept;
    explicit NoListening(Engine::Device& d)
        : relay(*dynamic_cast<Engine::RelayTransport*>(d.FindService<Engine::NetworkManager>()->transport())),
          kept(relay.config().listenAddress) {
        relay.config().listenAddress = "192.0.2.1";
    }
    ~NoListening() { relay.config().listenAddress = kept; }
};

struct MenuDevice : ::testing::Test {
    static constexpr float kDt = 1.0f / 30;
    Engine::Device device{Engine::DeviceConfig{.name = "menu", .manualRealTime = true, .assetRoot = RUCKMOOR_ASSETS,
                                               .stderrLevel = std::nullopt}};
    std::shared_ptr<Engine::CaptureSink> log = device.log.Capture();
    Engine::Device::Scope scope{device};

    MenuDevice() {
        RegisterGameTypes();
        device.settings.Set("net.port", 0);
        device.settings.Set("net.listenAddress", "127.0.0.1");
        device.settings.Set("net.advertiseAddress", "127.0.0.1");
        device.settings.Set("net.connectTimeout", 60.0);  // a client still tries when the menu gives up
        InstallGameServices(device);
        device.scenes.LoadBuildList(std::filesystem::path(RUCKMOOR_ASSETS) / "scenes" / "build.json");
    }
    ~MenuDevice() override {
        if (auto* n = device.FindService<Engine::NetworkManager>(); n && n->IsListening()) n->Shutdown(true), Frame();
    }
    /// Loads the menu scene and runs its first frame.
    UIMain& Open() {
        device.scenes.LoadScene(0);
        Frame(2);
        UIMain* menu = UIMain::Find(device);
        EXPECT_NE(menu, nullptr);
        return *menu;
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) device.RunFrame(kDt);
    }
    bool FrameUntil(const std::function<bool()>& done, int maxFrames = 900) {
        for (int i = 0; i < maxFrames && !done(); ++i) Frame();
        return done();
    }
    Engine::Prefs& prefs() { return device.prefs; }
    std::string Scene() const { return device.scenes.activeScene().name(); }
};

}  // namespace

TEST_F(MenuDevice, FirstStartWritesTheDefaultsAndShowsThem) {
    UIMain& menu = Open();
    EXPECT_TRUE(std::regex_match(prefs().GetString(PrefsKeys::playerName), std::regex("User(000[1-9]|00[1-9][0-9]|0[1-9][0-9]{2}|[1-9][0-9]{3})")))
        << prefs().GetString(PrefsKeys::playerName);
    EXPECT_NE(prefs().GetString(PrefsKeys::playerName), "User9999");
    EXPECT_EQ(prefs().GetInt(PrefsKeys::networkMode, -1), 0);
    EXPECT_EQ(prefs().GetString(PrefsKeys::playMusic), "true");
    EXPECT_EQ(prefs().GetFloat(PrefsKeys::appVolume, -1), 1.0f);
    EXPECT_EQ(prefs().GetString(PrefsKeys::recordGame), "true");
    EXPECT_EQ(Encryptor::Decrypt(prefs().GetString(PrefsKeys::activeTank)), "0");
    EXPECT_NE(prefs().GetString(PrefsKeys::activeTank), "0") << "the menu scene's encryptor is on";
    EXPECT_EQ(menu.nameField->text(), prefs().GetString(PrefsKeys::playerName));
    EXPECT_EQ(menu.networkDrop->value(), 0);
    EXPECT_TRUE(menu.musicToggle->isOn());
    EXPECT_EQ(menu.volumeSlider->value(), 1.0f);
    EXPECT_EQ(menu.GlobalScore->text, "0");
    EXPECT_FALSE(menu.RankingMenu->activeSelf());
    EXPECT_FALSE(menu.recordToggle->gameObject().activeSelf()) << "recording is never supported";
    EXPECT_FALSE(menu.recordingButton->gameObject().activeSelf());
    EXPECT_FALSE(MenuRecord::Of(device).shown) << "no screen showed it";
}

TEST_F(MenuDevice, StoredSettingsFillTheWidgetsAndSurviveClosingTheSettings) {
    prefs().SetString(PrefsKeys::playerName, "Ada");
    prefs().SetInt(PrefsKeys::networkMode, 1);
    prefs().SetString(PrefsKeys::playMusic, "FALSE");
    prefs().SetFloat(PrefsKeys::appVolume, 0.4f);
    prefs().SetString(PrefsKeys::serverAddress, "games.example.org");
    prefs().SetInt(PrefsKeys::gameMode, 1);
    prefs().SetString(kRankKillsKey, "12");
    UIMain& menu = Open();
    EXPECT_EQ(menu.nameField->text(), "Ada");
    EXPECT_EQ(menu.networkDrop->value(), 1);
    EXPECT_FALSE(menu.musicToggle->isOn());
    EXPECT_FLOAT_EQ(menu.volumeSlider->value(), 0.4f);
    EXPECT_FLOAT_EQ(Engine::AudioSystem::Of(device).volume, 0.4f);
    EXPECT_EQ(menu.serverField->text(), "games.example.org");
    EXPECT_EQ(menu.gameModeDrop->value(), 1);
    EXPECT_EQ(menu.GlobalScore->text, "12");
    EXPECT_EQ(menu.MainRankImage->spriteName(), "RankBadge2");
    EXPECT_TRUE(menu.RankingMenu->activeSelf());

    menu.musicToggle->SetIsOnWithoutNotify(true);
    menu.gameModeDrop->SetValueWithoutNotify(0);
    menu.CloseSettings();
    EXPECT_EQ(prefs().GetString(PrefsKeys::serverAddress), "games.example.org") << "closing keeps the address";
    EXPECT_EQ(prefs().GetString(PrefsKeys::playMusic), "True");
    EXPECT_EQ(prefs().GetString(PrefsKeys::recordGame), "True");
    EXPECT_EQ(prefs().GetInt(PrefsKeys::gameMode, -1), 0) << "the game mode choice is stored";
    EXPECT_FALSE(prefs().dirty()) << "closing writes the store out";

    device.scenes.LoadScene(0);  // the next start reads "True" back
    Frame(2);
    EXPECT_TRUE(UIMain::Find(device)->musicToggle->isOn());
}

TEST_F(MenuDevice, ANameOfSpacesIsKeptByPlayButStoredByClosingTheSettings) {
    prefs().SetString(PrefsKeys::playerName, "Ada");
    UIMain& menu = Open();
    menu.nameField->SetTextWithoutNotify("   ");
    menu.PlayOffline();
    EXPECT_EQ(prefs().GetString(PrefsKeys::playerName), "Ada");
    EXPECT_EQ(prefs().GetInt(PrefsKeys::networkMode, -1), 2);
    EXPECT_EQ(menu.loadingWindow->GetComponentInChildren<Engine::Text>()->text, "Loading....");
    EXPECT_TRUE(menu.loadingWindow->activeSelf());
    menu.CloseSettings();
    EXPECT_EQ(prefs().GetString(PrefsKeys::playerName), "   ");
}

TEST_F(MenuDevice, EachPlayButtonStoresItsModeAndOfflineReachesAMatch) {
    struct Case {
        NetworkMode mode;
        const char* pressed;
    };
    for (const Case& c : {Case{NetworkMode::Online, "play-online"}, Case{NetworkMode::LAN, "play-lan"},
                          Case{NetworkMode::Offline, "play-offline"}}) {
        SCOPED_TRACE(c.pressed);
        UIMain& menu = Open();
        menu.PressPlay(c.mode);
        EXPECT_EQ(prefs().GetInt(PrefsKeys::networkMode, -1), static_cast<int>(c.mode));
        EXPECT_EQ(MenuRecord::Of(device).pressed, c.pressed);
    }
    ASSERT_TRUE(FrameUntil([&] { return Scene() != "Menu"; }));
    EXPECT_TRUE(device.FindService<Engine::NetworkManager>()->IsHost());
}

TEST_F(MenuDevice, TheRestartPlaysTheStoredModeNotTheDropDown) {
    UIMain& menu = Open();
    prefs().SetInt(PrefsKeys::networkMode, 2);
    menu.networkDrop->SetValueWithoutNotify(0);
    menu.Play();
    EXPECT_TRUE(MenuRecord::Of(device).restarted);
    EXPECT_TRUE(menu.loadingWindow->activeSelf());
    ASSERT_TRUE(FrameUntil([&] { return Scene() != "Menu"; }));
    EXPECT_TRUE(device.FindService<Engine::NetworkManager>()->IsHost()) << "offline: this device hosts";
}

TEST_F(MenuDevice, CorruptStoredValuesFallBackWithAWarning) {
    prefs().SetString(PrefsKeys::appVolume, "loud");
    prefs().SetInt(PrefsKeys::networkMode, 9);
    prefs().SetString(kRankKillsKey, "twelve");
    UIMain& menu = Open();
    EXPECT_EQ(menu.volumeSlider->value(), 1.0f);
    EXPECT_EQ(menu.networkDrop->value(), 0);
    EXPECT_EQ(menu.GlobalScore->text, "0");
    for (const char* warning : {"Stored RK_appVolume \"loud\" is not usable; using 1",
                                "Stored RK_networkMode \"9\" is not usable; using Online",
                                "Stored RankKills \"twelve\" is not usable; using 0"})
        EXPECT_TRUE(log->Contains(LogLevel::Warning, warning)) << warning;
    EXPECT_EQ(menu.nameField->text(), prefs().GetString(PrefsKeys::playerName)) << "the start went on";
}

TEST_F(MenuDevice, WithNoMatchIn25SecondsTheMenuPlaysOfflineAndSaysSoOverTheMatch) {
    // The online start finds no matchmaker and would host, but this device can listen nowhere:
    // nothing runs. It can again before the menu gives up, so its offline fall-back can host.
    UIMain& menu = Open();
    auto blocker = std::make_unique<NoListening>(device);
    menu.PlayOnline();
    Frame(static_cast<int>(20 / kDt));
    EXPECT_EQ(Scene(), "Menu");
    EXPECT_FALSE(device.FindService<Engine::NetworkManager>()->IsListening());
    EXPECT_EQ(prefs().GetInt(PrefsKeys::networkMode, -1), 0);
    blocker.reset();
    ASSERT_TRUE(FrameUntil([&] { return Scene() != "Menu"; }, static_cast<int>(10 / kDt)));
    EXPECT_NEAR(device.time.time, 25, 1);
    EXPECT_EQ(prefs().GetInt(PrefsKeys::networkMode, -1), 2) << "the fall-back is stored";
    EXPECT_TRUE(device.FindService<Engine::NetworkManager>()->IsHost());
    Engine::SceneObject* notice = device.FindObject("Window");
    ASSERT_NE(notice, nullptr) << "the notice stays over the match";
    EXPECT_EQ(notice->GetComponentInChildren<Engine::Text>()->text, "No match found \u2014 playing offline");
    Open();  // back in the menu, which brings its own hidden notice
    int notices = 0;
    for (Engine::SceneObject* o : device.AllObjects()) notices += o->name() == "ConnectionNotice";
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(device.FindObject("Window"), nullptr);
}

TEST_F(MenuDevice, ATimeOutWhileAClientRunsHandsOverToTheSessionManager) {
    UIMain& menu = Open();
    menu.PlayLAN();
    ASSERT_TRUE(NetworkManagerCustom::GetInstance()->JoinMatchAt("127.0.0.1", 9));  // a host that never answers
    ASSERT_TRUE(FrameUntil([&] {
        return log->Contains(LogLevel::Info,
                             "Timeout: did not find any matches on the Master Client we are connecting to. Creating our own room...");
    }));
    EXPECT_NEAR(device.time.time, 25, 1);
    EXPECT_EQ(prefs().GetInt(PrefsKeys::networkMode, -1), 1) << "this path keeps the chosen mode";
    ASSERT_TRUE(FrameUntil([&] { return Scene() != "Menu"; }));
    EXPECT_TRUE(device.FindService<Engine::NetworkManager>()->IsHost());
}

TEST_F(MenuDevice, RateAppTogglesTheDialogAndTheStorePageNeedsAnAddress) {
    UIMain& menu = Open();
    Engine::RateUsDialog* dialog = Engine::RateUsDialog::Find();
    ASSERT_NE(dialog, nullptr);
    menu.RateApp();
    EXPECT_TRUE(dialog->IsVisible());
    menu.RateApp();
    EXPECT_FALSE(dialog->IsVisible());
    menu.NewGameURL();
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Menu: no store page is configured (newGameURL)"));
    device.settings.Set(UIMain::kNewGameUrlSetting, "https://store.example.org/ruckmoor");
    menu.NewGameURL();
    EXPECT_TRUE(log->ContainsPrefix(LogLevel::Info, "Open URL: https://store.example.org/ruckmoor"))
        << "headless, the address is logged";
}

TEST_F(MenuDevice, TheMusicSwitchPlaysTheMenuTrackOrSilencesIt) {
    UIMain& menu = Open();
    EXPECT_EQ(AudioManager::MusicTrack(), 0);
    EXPECT_EQ(DebugGui::msg(), "POP\n");
    menu.musicToggle->SetIsOn(false);
    EXPECT_EQ(AudioManager::MusicTrack(), -1);
    EXPECT_FALSE(AudioManager::GetInstance()->musicSource->enabled());
    menu.musicToggle->SetIsOn(true);
    EXPECT_EQ(AudioManager::MusicTrack(), 0);
    EXPECT_EQ(DebugGui::msg(), "POP\nPOP\nPOP\n");
    menu.volumeSlider->SetValue(0.3f);
    EXPECT_FLOAT_EQ(Engine::AudioSystem::Of(device).volume, 0.3f);
}
