#include "game/ui/GUILabelFromText.h"

#include "engine/core/Device.h"
#include "engine/core/SceneFile.h"
#include "engine/core/TextAsset.h"
#include "engine/ui/Sprite.h"

namespace Ruckmoor {

void GUILabelFromText::Start() {
    started_ = true;
    if (textFile.empty()) return;
    std::string error;
    if (auto loaded = Engine::LoadTextAsset(device().scenes.assetRoot(), textFile, error))
        text_ = std::move(*loaded);
    else
        device().log.Error("GUILabelFromText: " + error, gameObject().name());
}

void GUILabelFromText::OnEnable() { Engine::GuiRegistry::Of(device()).Add(this); }
void GUILabelFromText::OnDisable() { Engine::GuiRegistry::Of(device()).Remove(this); }

void GUILabelFromText::OnGUI(Engine::Gui& gui) {
    if (!started_) return;  // the text is read on the first frame; nothing to show before it
    Engine::GuiStyle style = gui.skin.GetStyle("label");
    style.normal.background = textBackground;
    style.padding = Engine::RectOffset{kPadding, kPadding, kPadding, kPadding};
    const Engine::Vec2 size = gui.CalcSize(text_, style);
    gui.Label(Engine::Rect{position.x, position.y, size.x, size.y}, text_, style);
}

void GUILabelFromText::RegisterComponent() {
    // { "type": "GUILabelFromText", "textFile": "text/Controls.txt", "textBackground": "White",
    //   "position": [24, 140] }
    Engine::ComponentFactory::Register("GUILabelFromText", [](Engine::SceneObject& obj, const nlohmann::json& j,
                                                              Engine::SceneLoadContext& ctx) {
        const std::string background = Engine::ReadString(j, "textBackground");
        Engine::SpritePtr sprite;
        if (!background.empty()) {
            sprite = Engine::SpriteLibrary::Of(ctx.device()).Find(background);
            if (!sprite) throw Engine::SceneFileError("unknown sprite \"" + background + "\"");
        }
        auto& label = obj.AddComponent<GUILabelFromText>();
        label.textFile = Engine::ReadString(j, "textFile");
        label.textBackground = sprite ? sprite->texture : nullptr;
        label.position = Engine::ReadVec2(j, "position", Engine::Vec2(0));
    });
}

}  // namespace Ruckmoor
