#include "game/ui/UIMain.h"

#include <algorithm>
#include <cctype>

#include "engine/app/Presentation.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/net/NetworkManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LinkOpener.h"
#include "engine/ui/RateUsDialog.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/core/NetworkManagerCustom.h"
#include "game/core/PrefsKeys.h"
#include "game/core/SessionFlags.h"
#include "game/presentation/AudioManager.h"
#include "game/ui/DebugGui.h"
#include "game/ui/MenuDefaults.h"
#include "game/ui/MenuRecord.h"
#include "game/presentation/PlayerNameText.h"
#include "game/ui/RankTable.h"
#include "game/ui/RecordingManager.h"
#include "game/ui/StoredValues.h"

namespace Ruckmoor {

namespace {
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

const char* BoolText(bool value) { return value ? "True" : "False"; }

Engine::SceneObject& RootOf(Engine::SceneObject& object) {
    Engine::SceneObject* root = &object;
    while (root->parent()) root = root->parent();
    return *root;
}
}  // namespace

UIMain* UIMain::Find(Engine::Device& device) {
    for (Engine::SceneObject* obj : device.AllObjects())
        if (auto* menu = obj->GetComponent<UIMain>(); menu && !obj->IsDestroyed()) return menu;
    return nullptr;
}

void UIMain::Awake() {
    // the handlers of the music switch and the volume bar, bound here as the scene binds the buttons'
    const Engine::Handle<UIMain> self(this);
    if (Engine::Toggle* music = musicToggle.Get())
        music->onValueChanged.Subscribe([self](bool on) {
            if (UIMain* m = self.Get()) m->OnMusicChanged(on);
        });
    if (Engine::Slider* volume = volumeSlider.Get())
        volume->onValueChanged.Subscribe([self](float v) {
            if (UIMain* m = self.Get()) m->OnVolumeChanged(v);
        });
}

void UIMain::Start() {
    try {
        WriteMissingPreferenceDefaults(device().prefs, device().random);
    } catch (const std::exception& e) {
        Engine::LogError(std::string("Menu: the default settings could not all be written: ") + e.what());
    }
    RemoveEarlierNotices();
    SetRankImage(ReadCareerScore(device().prefs));
    FillWidgets();
    if (const Engine::Toggle* music = musicToggle.Get()) OnMusicChanged(music->isOn());
    if (const Engine::Slider* volume = volumeSlider.Get()) OnVolumeChanged(volume->value());
    recordingSub_ = RecordingManager::Of(device()).onSupportChanged.Subscribe([this](bool s) { OnRecordingSupport(s); });
    OnRecordingSupport(false);
    const auto* presentation = device().FindService<Engine::Presentation>();
    if (presentation && presentation->windowed()) MenuRecord::Of(device()).shown = true;
}

void UIMain::RemoveEarlierNotices() {
    Engine::SceneObject* window = connectionErrorWindow.Get();
    if (!window) return;
    Engine::SceneObject& root = RootOf(*window);
    for (Engine::SceneObject* o : device().RootObjects())
        if (o != &root && o->survivesSceneLoad() && o->name() == root.name()) device().Destroy(*o);
}

void UIMain::FillWidgets() {
    const Engine::Prefs& prefs = device().prefs;
    if (Engine::InputField* name = nameField.Get()) name->SetTextWithoutNotify(prefs.GetString(PrefsKeys::playerName));
    if (Engine::Dropdown* drop = networkDrop.Get())
        drop->SetValueWithoutNotify(static_cast<int>(ReadNetworkMode(prefs)));
    if (Engine::Toggle* music = musicToggle.Get())
        music->SetIsOnWithoutNotify(ParseStoredBool(prefs.GetString(PrefsKeys::playMusic).c_str()));
    if (Engine::Slider* volume = volumeSlider.Get()) volume->SetValueWithoutNotify(ReadAppVolume(prefs));
    if (Engine::Toggle* record = recordToggle.Get())
        record->SetIsOnWithoutNotify(ParseStoredBool(prefs.GetString(PrefsKeys::recordGame).c_str()));
    // filled too, so that closing the settings keeps the stored address instead of wiping it
    if (Engine::InputField* server = serverField.Get()) server->SetTextWithoutNotify(prefs.GetString(PrefsKeys::serverAddress));
    if (Engine::Dropdown* mode = gameModeDrop.Get()) mode->SetValueWithoutNotify(prefs.GetInt(PrefsKeys::gameMode, 0));
    ShowPlayerName();
}

void UIMain::ShowPlayerName() {
    if (Engine::Text* label = playerNameText.Get())
        Ruckmoor::ShowPlayerName(*label, device().prefs.GetString(PrefsKeys::playerName));
}

void UIMain::SetRankImage(int kills) {
    if (Engine::Text* score = GlobalScore.Get()) score->text = std::to_string(kills);
    ShowRankBadge(kills, rankImages, MainRankImage.Get(), RankingMenu.Get());
}

void UIMain::OnMusicChanged(bool) {
    try {
        DebugGui::DebugMsg("POP");
        const Engine::Toggle* music = musicToggle.Get();
        AudioManager* audio = AudioManager::GetInstance();
        if (Engine::AudioSource* source = audio ? audio->musicSource.Get() : nullptr; source && music)
            source->SetEnabled(music->isOn());
        AudioManager::PlayMusic(0);  // plays only on an enabled source
    } catch (const std::exception&) {
        // the music switch never stops the menu
    }
}

void UIMain::OnVolumeChanged(float value) {
    if (Engine::Slider* volume = volumeSlider.Get()) volume->SetValueWithoutNotify(value);
    Engine::AudioSystem::Of(device()).volume = std::clamp(value, 0.0f, 1.0f);
}

void UIMain::PlayOnline() {
    RecordPress(NetworkMode::Online);
    Play(NetworkMode::Online);
}

void UIMain::PlayLAN() {
    RecordPress(NetworkMode::LAN);
    Play(NetworkMode::LAN);
}

void UIMain::PlayOffline() {
    RecordPress(NetworkMode::Offline);
    Play(NetworkMode::Offline);
}

void UIMain::RecordPress(NetworkMode mode) {
    device().prefs.SetInt(PrefsKeys::networkMode, static_cast<int>(mode));
    MenuRecord::Of(device()).pressed = PlayButtonName(mode);
}

void UIMain::PressPlay(NetworkMode mode) {
    const int index = static_cast<int>(mode);
    Engine::Button* button = index >= 0 && index < 3 ? playButtons[index].Get() : nullptr;
    if (!button) {
        Engine::LogError("Menu: there is no " + PlayButtonName(mode) + " button to press");
        return;
    }
    button->Press();
}

void UIMain::Play(NetworkMode mode) {
    if (Engine::SceneObject* window = loadingWindow.Get())
        if (auto* status = window->GetComponentInChildren<Engine::Text>(true)) status->text = "Loading....";
    StartTimeout();
    if (const Engine::InputField* name = nameField.Get(); name && !IsBlank(name->text()))
        device().prefs.SetString(PrefsKeys::playerName, name->text());
    if (Engine::SceneObject* window = loadingWindow.Get()) window->SetActive(true);
    NetworkManagerCustom::StartMatch(mode);
}

void UIMain::Play() {
    MenuRecord::Of(device()).restarted = true;
    if (Engine::SceneObject* window = loadingWindow.Get()) window->SetActive(true);
    NetworkManagerCustom::StartMatch(ReadNetworkMode(device().prefs));
    StartTimeout();
}

void UIMain::StartTimeout() {
    StopRoutine(timeout_);  // one watch at a time: a second press restarts it
    timeout_ = StartRoutine(Timeout());
}

Engine::Routine UIMain::Timeout() {
    co_await Engine::WaitForSeconds{kStartTimeout};
    Engine::NetworkManager* net = device().FindService<Engine::NetworkManager>();
    NetworkManagerCustom* session = NetworkManagerCustom::GetInstance();
    if (net && net->IsClient() && session) {
        net->Shutdown();
        session->OnClientDisconnect(Engine::ClientId{0});
        co_return;
    }
    device().prefs.SetInt(PrefsKeys::networkMode, static_cast<int>(NetworkMode::Offline));
    Play(NetworkMode::Offline);
    ShowConnectionError("No match found \u2014 playing offline");
}

void UIMain::ShowConnectionError(const std::string& message) {
    if (Flags().MaxCCU) return;
    if (Engine::SceneObject* loading = loadingWindow.Get()) loading->SetActive(false);
    Engine::SceneObject* window = connectionErrorWindow.Get();
    if (!window) return;
    if (auto* text = window->GetComponentInChildren<Engine::Text>(true)) text->text = message;
    window->SetActive(true);
    // the match scene replaces the menu a moment later: the notice stays over it until closed
    RootOf(*window).DontDestroyOnLoad();
}

void UIMain::CloseSettings() {
    Engine::Prefs& prefs = device().prefs;
    if (const Engine::InputField* name = nameField.Get()) prefs.SetString(PrefsKeys::playerName, name->text());
    if (const Engine::Dropdown* drop = networkDrop.Get()) prefs.SetInt(PrefsKeys::networkMode, drop->value());
    if (const Engine::Toggle* music = musicToggle.Get()) prefs.SetString(PrefsKeys::playMusic, BoolText(music->isOn()));
    if (const Engine::Slider* volume = volumeSlider.Get()) prefs.SetFloat(PrefsKeys::appVolume, volume->value());
    if (const Engine::InputField* server = serverField.Get()) prefs.SetString(PrefsKeys::serverAddress, server->text());
    if (const Engine::Toggle* record = recordToggle.Get()) prefs.SetString(PrefsKeys::recordGame, BoolText(record->isOn()));
    if (const Engine::Dropdown* mode = gameModeDrop.Get()) prefs.SetInt(PrefsKeys::gameMode, mode->value());
    prefs.Save();
    ShowPlayerName();
}

void UIMain::OnRecordingSupport(bool supported) {
    if (Engine::Button* button = recordingButton.Get()) button->gameObject().SetActive(supported);
    if (Engine::Toggle* record = recordToggle.Get()) record->gameObject().SetActive(supported);
}

void UIMain::RateApp() {
    Engine::RateUsDialog* dialog = Engine::RateUsDialog::Find();
    if (!dialog) return;
    if (dialog->IsVisible())
        dialog->Hide();
    else
        dialog->Show();
}

void UIMain::NewGameURL() {
    const std::string url = device().settings.GetString(kNewGameUrlSetting);
    if (url.empty()) {
        Engine::LogWarning(std::string("Menu: no store page is configured (") + kNewGameUrlSetting + ")");
        return;
    }
    Engine::OpenURL(device(), url);
}

void UIMain::OnDestroy() { RecordingManager::Of(device()).onSupportChanged.Unsubscribe(recordingSub_); }

}  // namespace Ruckmoor
