#include "game/ui/DebugGui.h"

#include "engine/core/Device.h"
#include "engine/core/SceneFile.h"

namespace Ruckmoor {

namespace {
struct MessageBuffer {
    std::string text;
};
}  // namespace

void DebugGui::DebugMsg(std::string_view text) {
    Engine::Device* device = Engine::Device::TryCurrent();
    if (!device) return;
    std::string& buffer = device->Local<MessageBuffer>().text;
    buffer += text;
    buffer += '\n';
}

const std::string& DebugGui::msg() { return Engine::Device::Current().Local<MessageBuffer>().text; }

void DebugGui::Awake() {
    if (device().settings.GetBool(kOverlaySetting, false)) DebugModeOn = true;
}

void DebugGui::Show(bool on) {
    auto& registry = Engine::GuiRegistry::Of(device());
    if (on)
        registry.Add(this);
    else
        registry.Remove(this);
}

void DebugGui::OnGUI(Engine::Gui& gui) {
    if (!DebugModeOn) return;
    const int w = gui.screenWidth(), h = gui.screenHeight();
    gui.Box(Engine::Rect{static_cast<float>(w / 4), static_cast<float>(h / 4), static_cast<float>(w / 2),
                         static_cast<float>(h / 2)},
            device().Local<MessageBuffer>().text);
}

void DebugGui::RegisterComponent() {
    // { "type": "DebugGui", "DebugModeOn": false }
    Engine::ComponentFactory::Register("DebugGui", [](Engine::SceneObject& obj, const nlohmann::json& j,
                                                      Engine::SceneLoadContext&) {
        obj.AddComponent<DebugGui>().DebugModeOn = Engine::ReadBool(j, "DebugModeOn", true);
    });
}

}  // namespace Ruckmoor
