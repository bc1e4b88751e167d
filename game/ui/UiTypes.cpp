#include "game/ui/UiTypes.h"

#include "engine/anim/Animator.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Template.h"
#include "engine/physics/Layers.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/ui/DebugGui.h"
#include "game/ui/DesktopInput.h"
#include "game/ui/GUILabelFromText.h"
#include "game/ui/HudOverlay.h"
#include "game/ui/UIGame.h"
#include "game/ui/UIJoystick.h"
#include "game/ui/UIMain.h"
#include "game/ui/UiBindings.h"
#include "game/ui/WorldHudLayer.h"

namespace Ruckmoor {

namespace {

// {"type": "UIGame", "controls": [move stick, aim stick], "teamSize": [paths], "teamScore": [paths], "FlagAnimation": path,
//  "rankImages": [sprite names], "killCounter": [paths], "MainRankImage": path, "RankingMenu": path,
//  "GlobalScore": path, "aimIndicator": template, "deathText": path, "spawnDelayText": path,
//  "JoystickFeel": path, "gameOverText": path, "gameOverMenu": path, "gameQuitMenu": path,
//  "deathPanel": path, "playerPanel": path, "teamColorImages": [paths], "teamNames": [paths], "gameOverMenuText": path,
//  "onClick": {"GameQuitMenu" | "CancelQuitMenu" | "Restart" | "Quit": path or [paths]}}
void LoadHud(Engine::SceneObject& obj, const nlohmann::json& j, Engine::SceneLoadContext& ctx) {
    auto& hud = obj.AddComponent<UIGame>();
    Engine::ReadReferences(j, "controls", ctx, hud.controls);
    Engine::ReadReferences(j, "teamSize", ctx, hud.teamSize);
    Engine::ReadReferences(j, "teamSizeText", ctx, hud.teamSizeText);
    Engine::ReadReferences(j, "teamScore", ctx, hud.teamScore);
    Engine::ReadReference(j, "FlagAnimation", ctx, hud.FlagAnimation);
    hud.rankImages = ReadSprites(j, "rankImages", ctx);
    Engine::ReadReferences(j, "killCounter", ctx, hud.killCounter);
    Engine::ReadReference(j, "MainRankImage", ctx, hud.MainRankImage);
    Engine::ReadReference(j, "RankingMenu", ctx, hud.RankingMenu);
    Engine::ReadReference(j, "GlobalScore", ctx, hud.GlobalScore);
    if (const std::string name = Engine::ReadString(j, "aimIndicator"); !name.empty()) {
        hud.aimIndicator = Engine::TemplateRegistry::Find(name);
        if (!hud.aimIndicator) throw Engine::SceneFileError("unknown template \"" + name + "\"");
    }
    Engine::ReadReference(j, "deathText", ctx, hud.deathText);
    Engine::ReadReference(j, "spawnDelayText", ctx, hud.spawnDelayText);
    Engine::ReadReference(j, "JoystickFeel", ctx, hud.JoystickFeel);
    Engine::ReadReference(j, "gameOverText", ctx, hud.gameOverText);
    Engine::ReadReference(j, "gameOverMenu", ctx, hud.gameOverMenu);
    Engine::ReadReference(j, "gameQuitMenu", ctx, hud.gameQuitMenu);
    Engine::ReadReference(j, "deathPanel", ctx, hud.deathPanel);
    Engine::ReadReference(j, "playerPanel", ctx, hud.playerPanel);
    Engine::ReadReferences(j, "teamColorImages", ctx, hud.teamColorImages);
    Engine::ReadReferences(j, "teamNames", ctx, hud.teamNames);
    Engine::ReadReference(j, "gameOverMenuText", ctx, hud.gameOverMenuText);
    BindClicks<UIGame>(j, ctx, hud,
                       {{"GameQuitMenu", &UIGame::GameQuitMenu},
                        {"CancelQuitMenu", &UIGame::CancelQuitMenu},
                        {"Restart", &UIGame::Restart},
                        {"Quit", &UIGame::Quit}});
}

// {"type": "UIMain", "loadingWindow": path, "connectionErrorWindow": path (a root with its own
//  canvas), "recordingButton": path, "nameField": path, "networkDrop": path, "serverField": path,
//  "musicToggle": path, "volumeSlider": path, "recordToggle": path, "gameModeDrop": path, "playerNameText": path,
//  "rankImages": [sprite names], "MainRankImage": path, "RankingMenu": path, "GlobalScore": path,
//  "onClick": {"PlayOnline" | "PlayLAN" | "PlayOffline" | "CloseSettings" | "RateApp" | "NewGameURL": paths}}
void LoadMenu(Engine::SceneObject& obj, const nlohmann::json& j, Engine::SceneLoadContext& ctx) {
    auto& menu = obj.AddComponent<UIMain>();
    Engine::ReadReference(j, "loadingWindow", ctx, menu.loadingWindow);
    Engine::ReadReference(j, "connectionErrorWindow", ctx, menu.connectionErrorWindow);
    Engine::ReadReference(j, "recordingButton", ctx, menu.recordingButton);
    Engine::ReadReference(j, "nameField", ctx, menu.nameField);
    Engine::ReadReference(j, "networkDrop", ctx, menu.networkDrop);
    Engine::ReadReference(j, "serverField", ctx, menu.serverField);
    Engine::ReadReference(j, "musicToggle", ctx, menu.musicToggle);
    Engine::ReadReference(j, "volumeSlider", ctx, menu.volumeSlider);
    Engine::ReadReference(j, "recordToggle", ctx, menu.recordToggle);
    Engine::ReadReference(j, "gameModeDrop", ctx, menu.gameModeDrop);
    Engine::ReadReference(j, "playerNameText", ctx, menu.playerNameText);
    menu.rankImages = ReadSprites(j, "rankImages", ctx);
    Engine::ReadReference(j, "MainRankImage", ctx, menu.MainRankImage);
    Engine::ReadReference(j, "RankingMenu", ctx, menu.RankingMenu);
    Engine::ReadReference(j, "GlobalScore", ctx, menu.GlobalScore);
    BindClicks<UIMain>(j, ctx, menu,
                       {{"PlayOnline", &UIMain::PlayOnline},
                        {"PlayLAN", &UIMain::PlayLAN},
                        {"PlayOffline", &UIMain::PlayOffline},
                        {"CloseSettings", &UIMain::CloseSettings},
                        {"RateApp", &UIMain::RateApp},
                        {"NewGameURL", &UIMain::NewGameURL}});
    // the play buttons, by network mode, for presses made by code
    if (auto it = j.find("onClick"); it != j.end() && it->is_object()) {
        const char* names[3] = {"PlayOnline", "PlayLAN", "PlayOffline"};
        for (int mode = 0; mode < 3; ++mode)
            if (auto b = it->find(names[mode]); b != it->end() && b->is_string())
                ctx.Defer([&menu, &ctx, mode, path = b->get<std::string>()] {
                    menu.playButtons[mode] = Engine::ResolveReference<Engine::Button>(ctx, path);
                });
    }
}

}  // namespace

std::vector<Engine::SpritePtr> ReadSprites(const nlohmann::json& j, std::string_view key, Engine::SceneLoadContext& ctx) {
    std::vector<Engine::SpritePtr> sprites;
    auto it = j.find(std::string(key));
    if (it == j.end()) return sprites;
    if (!it->is_array()) throw Engine::SceneFileError("field \"" + std::string(key) + "\" must be an array of sprite names");
    for (const auto& name : *it) {
        Engine::SpritePtr sprite = name.is_string() ? Engine::SpriteLibrary::Of(ctx.device()).Find(name.get<std::string>()) : nullptr;
        if (!sprite) throw Engine::SceneFileError("unknown sprite " + name.dump());
        sprites.push_back(std::move(sprite));
    }
    return sprites;
}

void RegisterUiTypes() {
    Engine::Layers::SetName(kWorldHudLayer, kWorldHudLayerName);
    UIJoystick::RegisterComponent();
    DesktopInput::RegisterComponent();
    DebugGui::RegisterComponent();
    GUILabelFromText::RegisterComponent();
    Engine::ComponentFactory::Register("UIGame", LoadHud);
    // { "type": "HudOverlay" }: the light cues over the match view
    Engine::ComponentFactory::Register("HudOverlay", [](Engine::SceneObject& obj, const nlohmann::json&,
                                                        Engine::SceneLoadContext&) { obj.AddComponent<HudOverlay>(); });
    Engine::ComponentFactory::Register("UIMain", LoadMenu);
}

}  // namespace Ruckmoor
