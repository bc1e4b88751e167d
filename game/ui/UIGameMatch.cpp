// How the HUD follows its match. It subscribes once, when the scene stands, to what the match
// tells (the death screen, the countdown, the end, the kills that count) and, once the match's
// lists are this device's, to the team sizes and scores. Each handler finds the HUD again through
// its handle: the match may outlive it.
#include "engine/ui/Slider.h"
#include "game/combat/Player.h"
#include "game/core/GameManager.h"
#include "game/ui/UIGame.h"
#include "game/ui/UIJoystick.h"

namespace Ruckmoor {

void UIGame::Follow(GameManager& match) {
    match.ui = this;
    MatchDisplayEvents& display = match.display;
    const Engine::Handle<UIGame> self(this);
    const Engine::Handle<GameManager> followed(&match);
    display.deathText.Subscribe([self, followed](const std::string& name, int teamIndex) {
        UIGame* hud = self.Get();
        const GameManager* m = followed.Get();
        if (hud && m) hud->SetDeathText(name, m->TeamAt(teamIndex));
    });
    display.spawnDelay.Subscribe([self](float seconds) {
        if (UIGame* hud = self.Get()) hud->SetSpawnDelay(seconds);
    });
    display.deathCleared.Subscribe([self] {
        if (UIGame* hud = self.Get()) hud->DisableDeath();
    });
    display.gameOverText.Subscribe([self, followed](int teamIndex) {
        UIGame* hud = self.Get();
        const GameManager* m = followed.Get();
        if (hud && m) hud->SetGameOverText(m->TeamAt(teamIndex));
    });
    display.gameOverMenu.Subscribe([self] {
        if (UIGame* hud = self.Get()) hud->ShowGameOver();
    });
    display.careerKill.Subscribe([self] {
        if (UIGame* hud = self.Get()) {
            hud->CountKill();
            hud->UpdateCareerScore();
        }
    });
    display.teamsConnected.Subscribe([self, followed] {
        UIGame* hud = self.Get();
        GameManager* m = followed.Get();
        if (hud && m) hud->FollowTeamLists(*m);
    });
    display.localPlayerStarted.Subscribe([self](Engine::SceneObject& character) {
        UIGame* hud = self.Get();
        Player* local = character.GetComponent<Player>();
        if (hud && local) hud->BindControls(*local);
    });
    display.localPlayerRespawned.Subscribe([self] {
        if (UIGame* hud = self.Get()) hud->ReleaseControls();
    });
}

void UIGame::FollowTeamLists(GameManager& match) {
    ShowTeams(match.size.items(), match.score.items());
    match.size.OnListChanged.Unsubscribe(sizeSub_);
    match.score.OnListChanged.Unsubscribe(scoreSub_);
    const Engine::Handle<UIGame> self(this);
    sizeSub_ = match.size.OnListChanged.Subscribe([self](const Engine::ListChange<int32_t>& change) {
        if (UIGame* hud = self.Get()) hud->OnTeamSizeChanged(change);
    });
    scoreSub_ = match.score.OnListChanged.Subscribe([self](const Engine::ListChange<int32_t>& change) {
        if (UIGame* hud = self.Get()) hud->OnTeamScoreChanged(change);
    });
}

void UIGame::BindControls(Player& local) {
    local.steeringFeel = JoystickFeel;
    if (controls.size() < 2) return;  // a HUD without sticks (headless tools, tests): nothing to bind
    // the sticks may outlive this character, so each handler finds it again
    const Engine::Handle<Player> player(&local);
    if (UIJoystick* move = controls[0].Get()) {
        move->onDrag.Subscribe([player](Engine::Vec2 v) {
            if (Player* p = player.Get()) p->Move(v);
        });
        move->onDragEnd.Subscribe([player] {
            if (Player* p = player.Get()) p->MoveEnd();
        });
    }
    UIJoystick* aim = controls[1].Get();
    if (!aim) return;
    if (aim->StationaryThumb) {
        aim->onDownPointer.Subscribe([player] {
            if (Player* p = player.Get()) p->ShootNow();
        });
        return;
    }
    aim->onDragBegin.Subscribe([player] {
        if (Player* p = player.Get()) p->ShootBegin();
    });
    // each frame of a drag first turns the turret, then tries to fire
    aim->onDrag.Subscribe([player](Engine::Vec2 v) {
        if (Player* p = player.Get()) p->RotateTurret(v);
    });
    aim->onDrag.Subscribe([player](Engine::Vec2 v) {
        if (Player* p = player.Get()) p->Shoot(v);
    });
}

void UIGame::ReleaseControls() {
    for (size_t i = 0; i < controls.size() && i < 2; ++i)
        if (UIJoystick* stick = controls[i].Get()) stick->OnEndDrag();
}

}  // namespace Ruckmoor
