#include "game/ui/UIGame.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/DecimalText.h"
#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/combat/Player.h"
#include "game/core/GameManager.h"
#include "game/core/NetworkManagerCustom.h"
#include "game/core/PrefsKeys.h"
#include "game/core/Team.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/PlayerNameText.h"
#include "game/ui/RankTable.h"
#include "game/ui/StoredValues.h"
#include "game/ui/UIJoystick.h"
#include "game/ui/UIRestartButton.h"

namespace Ruckmoor {

namespace {
constexpr const char* kScoreAnimation = "Animation";
constexpr const char* kBadgePopup = "GameNewFlagPopup";

std::string UpperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string TeamColor(const Team& team) {
    return Engine::RichTextColorHex(team.material ? team.material->color : glm::vec4(1));
}

void SetText(const Engine::Handle<Engine::Text>& text, std::string value) {
    if (Engine::Text* t = text.Get()) t->text = std::move(value);
}

void SetActive(const Engine::Handle<Engine::SceneObject>& object, bool active) {
    if (Engine::SceneObject* o = object.Get()) o->SetActive(active);
}

void PlayState(Engine::Component* component, const char* state) {
    if (!component) return;
    if (auto* animator = component->gameObject().GetComponent<Engine::Animator>()) animator->Play(state);
}
}  // namespace

void UIGame::Awake() {
    // the slider's handler, bound here as the scene binds the buttons'
    if (Engine::Slider* feel = JoystickFeel.Get())
        feel->onValueChanged.Subscribe([h = Engine::Handle<UIGame>(this)](float) {
            if (UIGame* hud = h.Get()) hud->SetSensitive();
        });
}

void UIGame::Start() { StartRoutine(RunStart()); }

Engine::Routine UIGame::RunStart() {
    careerScore = ReadCareerScore(device().prefs) - 1;
    UpdateCareerScore();  // adds the 1 back: shows the stored score and its badge
    ShowTeamColors();
    co_await Engine::WaitUntil{[] {
        const GameManager* match = GameManager::GetInstance();
        return match && match->localPlayer.Get() != nullptr;
    }};
    AttachAimIndicator(*GameManager::GetInstance()->localPlayer.Get());
    GetSensitivity();
    AudioManager::PlayMusic(1);
}

void UIGame::AttachAimIndicator(const Player& local) {
    if (!aimIndicator) return;
    if (!local.shotPos) {
        Engine::LogWarning("UIGame: the local player has no shot position to hang the aim indicator on", gameObject().name());
        return;
    }
    Engine::SceneObject& marker =
        device().Instantiate(*aimIndicator, local.shotPos->position(), local.shotPos->rotation(), &local.shotPos->gameObject());
    marker.transform().SetLocalPosition({0, 0, aimIndicatorReach});
    marker.transform().SetLocalRotation(Engine::QuatIdentity());
}

void UIGame::ShowTeamColors() {
    const GameManager* match = GameManager::GetInstance();
    if (!match) return;
    for (size_t i = 0; i < match->teams.size(); ++i) {
        const Team& team = match->teams[i];
        Engine::Image* image = i < teamColorImages.size() ? teamColorImages[i].Get() : nullptr;
        if (image && team.material) image->color = glm::vec4(glm::vec3(team.material->color), image->color.w);
        if (i < teamNames.size()) SetText(teamNames[i], Engine::EscapeRichText(UpperCase(team.name)));
    }
}

void UIGame::UpdateCareerScore() {
    ++careerScore;
    SetText(GlobalScore, std::to_string(careerScore));
    SetRankImage(careerScore);
    // stored at every rise: the store writes it at the end of this frame, whole or not at all
    device().prefs.SetString(kRankKillsKey, std::to_string(careerScore));
}

void UIGame::CountKill() {
    Engine::Text* counter = killCounter.empty() ? nullptr : killCounter[0].Get();
    if (!counter) return;
    counter->text = std::to_string(KillCount() + 1);
    PlayState(counter, kScoreAnimation);
}

void UIGame::SetRankImage(int kills) {
    if (ShowRankBadge(kills, rankImages, MainRankImage.Get(), RankingMenu.Get()))
        if (Engine::Animator* animator = FlagAnimation.Get()) animator->Play(kBadgePopup);
}

void UIGame::OnTeamSizeChanged(const Engine::ListChange<int32_t>& change) {
    if (change.index < 0) return;
    ShowTeamSize(static_cast<size_t>(change.index), change.value);
}

void UIGame::ShowTeamSize(size_t team, int32_t players) {
    if (team < teamSize.size())
        if (Engine::Slider* bar = teamSize[team].Get()) bar->SetValue(static_cast<float>(players));
    if (team < teamSizeText.size())
        if (Engine::Text* count = teamSizeText[team].Get())
            count->text = std::to_string(players) + (players == 1 ? " PLAYER" : " PLAYERS");
}

void UIGame::OnTeamScoreChanged(const Engine::ListChange<int32_t>& change) {
    if (change.index < 0 || change.index >= static_cast<int>(teamScore.size())) return;
    Engine::Text* text = teamScore[static_cast<size_t>(change.index)].Get();
    if (!text) return;
    text->text = std::to_string(change.value);
    PlayState(text, kScoreAnimation);
}

void UIGame::ShowTeams(const std::vector<int32_t>& sizes, const std::vector<int32_t>& scores) {
    for (size_t i = 0; i < sizes.size(); ++i) ShowTeamSize(i, sizes[i]);
    for (size_t i = 0; i < scores.size() && i < teamScore.size(); ++i) SetText(teamScore[i], std::to_string(scores[i]));
}

void UIGame::ToggleControls(bool state) {
    for (const auto& joystick : controls)
        if (UIJoystick* stick = joystick.Get()) stick->gameObject().SetActive(state);
}

void UIGame::SetDeathText(const std::string& playerName, const Team& team) {
    ToggleControls(false);
    ShowDeathScreen(true);
    // the name is the player's own text: escaped, so markup in it cannot hide or recolour the rest
    SetText(deathText, "KILLED BY\n<color=#" + TeamColor(team) + ">" + PlayerNameMarkup(playerName) + "</color>");
}

void UIGame::SetSpawnDelay(float seconds) {
    if (!std::isfinite(seconds)) return;
    const int shown = static_cast<int>(std::ceil(std::clamp(seconds, -1e6f, 1e6f)));
    if (shown == shownSpawnDelay_) return;
    shownSpawnDelay_ = shown;
    SetText(spawnDelayText, std::to_string(shown));
}

void UIGame::DisableDeath() {
    ToggleControls(true);
    SetText(deathText, "");
    SetText(spawnDelayText, "");
    shownSpawnDelay_ = -1;
    ShowDeathScreen(false);
}

void UIGame::SetGameOverText(const Team& team) {
    ToggleControls(false);
    ShowDeathScreen(false);  // a countdown that will not end is no longer shown
    const std::string winner = "TEAM <color=#" + TeamColor(team) + ">" + Engine::EscapeRichText(team.name) + "</color> WINS!";
    SetText(gameOverText, winner);
    SetText(gameOverMenuText, winner);  // the menu that replaces the text still says who won
}

void UIGame::ShowGameOver() {
    if (Engine::Text* text = gameOverText.Get()) text->gameObject().SetActive(false);
    ShowDeathScreen(false);
    SetActive(gameQuitMenu, false);
    SetActive(gameOverMenu, true);
}

void UIGame::ShowDeathScreen(bool shown) {
    SetActive(deathPanel, shown);
    SetActive(playerPanel, !shown);
}

void UIGame::GameQuitMenu() { SetActive(gameQuitMenu, true); }
void UIGame::CancelQuitMenu() { SetActive(gameQuitMenu, false); }

void UIGame::SetSensitive() {
    if (const Engine::Slider* feel = JoystickFeel.Get())
        device().prefs.SetString(kJoystickSensitivityKey, Engine::FloatText(feel->value()));
}

void UIGame::GetSensitivity() {
    // reading the stored value must not write it back through the slider's change handler
    if (Engine::Slider* feel = JoystickFeel.Get()) feel->SetValueWithoutNotify(ReadJoystickSensitivity(device().prefs));
}

void UIGame::Restart() {
    if (!device().FindObject(UIRestartButton::kObjectName)) {
        Engine::SceneObject& restart = device().CreateObject(UIRestartButton::kObjectName);
        restart.DontDestroyOnLoad();
        restart.AddComponent<UIRestartButton>();
    }
    Disconnect();
}

void UIGame::Quit() { Disconnect(); }

void UIGame::Disconnect() {
    NetworkManagerCustom::LeaveMatch();
    device().scenes.LoadScene(0);
}


std::optional<int> UIGame::ShownBadge() const { return ShownRankBadge(rankImages, MainRankImage.Get()); }

int UIGame::KillCount() const {
    const Engine::Text* text = killCounter.empty() ? nullptr : killCounter[0].Get();
    return text ? Engine::ParseDecimalInt(text->text).value_or(0) : 0;
}

bool UIGame::GameOverMenuShown() const {
    const Engine::SceneObject* menu = gameOverMenu.Get();
    return menu && menu->activeInHierarchy();
}

HudScreen UIGame::ShownScreen() const {
    const auto shows = [](const Engine::Handle<Engine::Text>& text) {
        const Engine::Text* t = text.Get();
        return t && !t->text.empty() && t->gameObject().activeInHierarchy();
    };
    if (GameOverMenuShown()) return HudScreen::GameOverMenu;
    if (shows(gameOverText)) return HudScreen::GameOver;
    if (shows(deathText)) return HudScreen::Death;
    return HudScreen::Playing;
}

}  // namespace Ruckmoor
