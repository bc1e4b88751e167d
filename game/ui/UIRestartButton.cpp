/*
 * Loading a scene queues a delayed message by name, and its arrival looks up the menu, starts play
 * or logs a warning, and destroys the object either way; a nonzero subscription id means the scene
 * event is still held.
 */
#include "game/ui/UIRestartButton.h"

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "game/ui/UIMain.h"

namespace Ruckmoor {

namespace {
constexpr Engine::Message kEnterPlay("EnterPlay");
constexpr float kEnterPlayDelay = 0.5f;  ///< [Units: s] lets the menu finish its first frame
}  // namespace

void UIRestartButton::Awake() {
    loadedSub_ = device().scenes.sceneLoaded.Subscribe([this](Engine::Scene&) { Invoke(kEnterPlay.name(), kEnterPlayDelay); });
}

void UIRestartButton::OnMessage(const Engine::Message& message) {
    if (message == kEnterPlay) EnterPlay();
}

void UIRestartButton::EnterPlay() {
    if (UIMain* menu = UIMain::Find(device()))
        menu->Play();
    else
        Engine::LogWarning("Restart: the loaded scene has no main menu to start the next match from");
    // Dropped before Destroy so no later scene load can queue a second play; the repeat from
    // OnDestroy finds id 0 and does nothing.
    Unsubscribe();
    device().Destroy(gameObject());
}

void UIRestartButton::Unsubscribe() {
    if (loadedSub_ != 0) device().scenes.sceneLoaded.Unsubscribe(loadedSub_);
    loadedSub_ = 0;
}

void UIRestartButton::OnDestroy() { Unsubscribe(); }

}  // namespace Ruckmoor
