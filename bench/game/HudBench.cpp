// What the match HUD costs each frame with ten players: the HUD of the match scenes alone on a
// headless device that lays out and paints its canvas (the draw data is dropped), a respawn
// countdown running every frame and a score change twice a second. Beside it the same device
// without the HUD, so the HUD's share of a frame reads as the difference.
#include <benchmark/benchmark.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/app/Presentation.h"
#include "engine/core/Device.h"
#include "engine/core/SceneFile.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/GameSetup.h"
#include "game/core/Team.h"
#include "game/ui/UIGame.h"

using namespace Ruckmoor;

namespace {

constexpr float kDt = 1.0f / 60;

struct HudDevice {
    Engine::Device device{Engine::DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt}};
    Engine::Device::Scope scope{device};
    UIGame* hud = nullptr;

    explicit HudDevice(bool withHud) {
        RegisterGameTypes();
        Engine::Presentation::Install(device, Engine::PresentationConfig{});
        if (withHud) {
            std::ifstream in(std::string(RUCKMOOR_ASSETS) + "/prefabs/Hud.json");
            Engine::BuildSceneObjects(device, nlohmann::json::parse(in), "HUD");
            for (Engine::SceneObject* o : device.AllObjects())
                if (auto* h = o->GetComponent<UIGame>()) hud = h;
        }
        device.RunFrame(kDt);
    }
};

// Ten players in two teams of five, one of them dead and counting down, scores rising.
void RunMatchFrames(benchmark::State& state, bool withHud) {
    HudDevice d(withHud);
    if (withHud && !d.hud) return state.SkipWithError("the HUD file has no UIGame");
    if (d.hud) {
        d.hud->OnTeamSizeChanged({Engine::ListChangeKind::Value, 0, 5, 0});
        d.hud->OnTeamSizeChanged({Engine::ListChangeKind::Value, 1, 5, 0});
        Team killer;
        killer.name = "Blue";
        d.hud->SetDeathText("Bot 7", killer);
    }
    int frame = 0, scores[2] = {0, 0};
    int64_t textChanges = 0;
    std::string lastCountdown;
    for (auto _ : state) {
        if (d.hud) {
            const float countdown = 5.0f - static_cast<float>(frame % 300) * kDt;
            d.hud->SetSpawnDelay(countdown);
            if (frame % 30 == 0) {
                const int team = (frame / 30) % 2;
                d.hud->OnTeamScoreChanged({Engine::ListChangeKind::Value, team, ++scores[team], 0});
                ++textChanges;
            }
            if (d.hud->spawnDelayText->text != lastCountdown) ++textChanges, lastCountdown = d.hud->spawnDelayText->text;
        }
        d.device.RunFrame(kDt);
        ++frame;
    }
    state.counters["textChangesPerFrame"] = benchmark::Counter(static_cast<double>(textChanges) / frame);
}

void BM_HudFrameTenPlayers(benchmark::State& state) { RunMatchFrames(state, true); }
void BM_FrameWithoutHud(benchmark::State& state) { RunMatchFrames(state, false); }
BENCHMARK(BM_HudFrameTenPlayers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithoutHud)->Unit(benchmark::kMicrosecond);

}  // namespace
