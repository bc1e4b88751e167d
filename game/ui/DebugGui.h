#pragma once
// The debug overlay: messages collected from anywhere with DebugMsg, in one buffer per device
// that only grows, shown whole in a box over the middle of the screen (a quarter of the screen
// in from every edge). Every DebugGui of a device shows the same buffer.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/ui/Gui.h"

namespace Ruckmoor {

class DebugGui : public Engine::Component, public Engine::IGuiDrawer {
public:
    /// The setting that switches every DebugGui on at creation (the --debug-overlay flag).
    static constexpr std::string_view kOverlaySetting = "debugOverlay";

    bool DebugModeOn = true;  ///< whether this component draws the box

    /// Appends `text` and a line break. Outside a device, nothing.
    static void DebugMsg(std::string_view text);
    /// Everything appended so far on the current device.
    static const std::string& msg();

    void Awake() override;
    void OnEnable() override { Show(DebugModeOn); }
    void Update() override { Show(DebugModeOn); }
    void OnDisable() override { Show(false); }
    void OnGUI(Engine::Gui& gui) override;

    static void RegisterComponent();

private:
    /// Draws only while switched on, so a headless device with the overlay off paints no GUI frame.
    void Show(bool on);
};

}  // namespace Ruckmoor
