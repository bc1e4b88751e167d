#pragma once
// The main menu: writes the default settings on first start, shows the stored settings and the
// career score with its rank badge, starts a match in the chosen network mode and watches the
// start with a time-out that falls back to another way of playing, and saves the settings when
// the settings window closes.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Sprite.h"
#include "game/core/Enums.h"

namespace Engine {
class Button;
class Dropdown;
class Image;
class InputField;
class SceneObject;
class Slider;
class Text;
class Toggle;
}  // namespace Engine

namespace Ruckmoor {

class UIMain : public Engine::Component {
public:
    static constexpr float kStartTimeout = 25;  ///< [Units: s] in the menu before falling back
    /// Settings key of the store page NewGameURL opens (no default).
    static constexpr const char* kNewGameUrlSetting = "newGameURL";

    Engine::Handle<Engine::SceneObject> loadingWindow;  ///< its first text shows the status
    Engine::Handle<Engine::SceneObject> connectionErrorWindow;
    Engine::Handle<Engine::Button> recordingButton;
    Engine::Handle<Engine::InputField> nameField;
    Engine::Handle<Engine::Dropdown> networkDrop;  ///< 0 Online, 1 LAN, 2 Offline
    Engine::Handle<Engine::InputField> serverField;
    Engine::Handle<Engine::Toggle> musicToggle;
    Engine::Handle<Engine::Slider> volumeSlider;
    Engine::Handle<Engine::Toggle> recordToggle;
    std::vector<Engine::SpritePtr> rankImages;  ///< 8 badges, lowest first
    Engine::Handle<Engine::Image> MainRankImage;
    Engine::Handle<Engine::SceneObject> RankingMenu;
    Engine::Handle<Engine::Text> GlobalScore;
    Engine::Handle<Engine::Dropdown> gameModeDrop;  ///< 0 TDM, 1 CTF
    Engine::Handle<Engine::Text> playerNameText;    ///< the stored name on the main screen
    /// The play buttons by network mode, pressed by PressPlay.
    Engine::Handle<Engine::Button> playButtons[3];

    /// The main menu of the device's current scene, or null.
    static UIMain* Find(Engine::Device& device);

    // handlers bound in the scene
    void PlayOnline();
    void PlayLAN();
    void PlayOffline();
    void OnMusicChanged(bool value);
    void OnVolumeChanged(float value);
    void CloseSettings();
    void RateApp();
    void NewGameURL();

    /// The restart: plays in the stored network mode.
    void Play();
    void Play(NetworkMode mode);
    void SetRankImage(int kills);
    void OnRecordingSupport(bool supported);
    /// Hides the loading window and shows `message` in the connection error window, which
    /// stays over the next scene until its button closes it.
    void ShowConnectionError(const std::string& message);
    /// Presses the play button of `mode`, as a tap would.
    void PressPlay(NetworkMode mode);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    /// A notice carried over an earlier match goes when the menu brings its own.
    void RemoveEarlierNotices();
    void FillWidgets();
    void ShowPlayerName();
    void RecordPress(NetworkMode mode);
    void StartTimeout();
    Engine::Routine Timeout();

    Engine::RoutineHandle timeout_;
    Engine::SubscriptionId recordingSub_ = 0;
};

}  // namespace Ruckmoor
