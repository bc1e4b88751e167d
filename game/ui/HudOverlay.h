#pragma once
// The match HUD's light cues, drawn over the view with the immediate GUI: the soldiers' names in
// their team's colours with their health and shield (hidden behind walls, nearest first, kept on
// the screen), the flag carriers marked, an arrow at the screen's edge for each flag out of view
// with a line when a flag is taken, dropped, returned or captured, a hit marker when the local
// player's bullet hits, a flash of the side a hit came from, and the latest match notice. It
// reads what the lower layers show and raise, and draws only in a window: headless it does nothing.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Gui.h"
#include "game/ui/FlagNews.h"

namespace Engine {
class Camera;
}

namespace Ruckmoor {

class Player;
struct FlagStatus;

class HudOverlay : public Engine::Component, public Engine::IGuiDrawer {
public:
    static constexpr float kNoticeFor = 6;        ///< [Units: s] a notice stays this long
    static constexpr float kFlagLineFor = 3.5f;   ///< [Units: s] a flag line stays this long
    static constexpr float kHitMarkerFor = 0.3f;  ///< [Units: s]
    static constexpr float kHurtFlashFor = 0.7f;  ///< [Units: s]
    static constexpr float kRescanEvery = 0.5f;   ///< [Units: s] the soldiers are looked up again

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnGUI(Engine::Gui& gui) override;

    /// The flag lines shown now, newest last (for tests and reports).
    std::vector<std::string> FlagLines() const;

private:
    struct Line {
        std::string text;
        float at;
    };
    struct Frame;  // what one drawing pass works with

    void OnDirectHit(const Player& shooter, const Player& target, Engine::Vec3 at, Engine::Vec3 travel);
    void Rescan();
    void DrawLabels(Engine::Gui& gui, const Frame& f, const std::vector<FlagStatus>& flags);
    void DrawFlagArrows(Engine::Gui& gui, const Frame& f, const std::vector<FlagStatus>& flags);
    void FollowFlags(const std::vector<FlagStatus>& flags);
    void DrawTopLines(Engine::Gui& gui, const Frame& f);
    void DrawHitMarker(Engine::Gui& gui, const Frame& f);
    void DrawHurtFlash(Engine::Gui& gui, const Frame& f);

    std::vector<Engine::Handle<Player>> soldiers_;
    float scannedAt_ = -1e9f;
    Engine::SubscriptionId hitSub_ = 0;
    FlagNews flagNews_;
    std::vector<Line> flagLines_;
    float hitMarkerAt_ = -1e9f;
    Engine::Vec3 hitMarkerWorld_{0};
    float hurtAt_ = -1e9f;
    Engine::Vec3 hurtFrom_{0};  ///< unit direction from the local player towards the shot's origin
};

}  // namespace Ruckmoor
