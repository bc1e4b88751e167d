#pragma once
// Starts the next match after the HUD's restart: it rides on an object that survives the return
// to the main menu and, half a second after the menu scene has loaded, presses the menu's play
// for the stored network mode, then removes itself.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Ruckmoor {

class UIRestartButton : public Engine::Component {
public:
    /// The name of the object the HUD creates for it.
    static constexpr const char* kObjectName = "RestartNow";

    void Awake() override;
    void OnMessage(const Engine::Message& message) override;
    void OnDestroy() override;

    /// Finds the menu of the loaded scene and starts play there; then this object goes.
    void EnterPlay();

private:
    void Unsubscribe();
    Engine::SubscriptionId loadedSub_ = 0;
};

}  // namespace Ruckmoor
