// What laying out a match-HUD-sized screen canvas costs per frame: about 70 elements four levels
// deep (score strip, player slots, kill feed, two sticks, buttons, some with a portrait layout).
//   BM_HudLayoutUnchanged   a frame in which nothing of the HUD changed: the pass is skipped
//   BM_HudLayoutResized     one bar resized every frame: a whole pass over the kept plan
//   BM_HudLayoutRestructured one element moved to another parent every frame: plan and pass
//   BM_HudLayoutTurned      the screen turned every frame: every element with a portrait layout swaps
// Each reports passesPerFrame and plansPerFrame beside its time.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Device.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFactory.h"

using namespace Engine;

namespace {

// A HUD built once per benchmark run. The pointers keep hold of the parts that the benchmarks
// change between frames; they refer to objects that belong to device and are valid only as long as
// it lives.
struct Hud {
    Device device{DeviceConfig{.manualRealTime = true, .stderrLevel = std::nullopt}};
    Device::Scope scope{device};
    Canvas* canvas = nullptr;
    RectTransform* healthBar = nullptr;
    RectTransform* feedRow = nullptr;
    SceneObject* feed = nullptr;
    SceneObject* strip = nullptr;
    int elements = 0;

    // Every element below the canvas is created through here, which keeps the count reported as
    // "elements" right. The canvas's own object is not counted; the constructor arrives at 68.
    RectTransform& Element(SceneObject& parent, const std::string& name, const UiLayout& layout) {
        ++elements;
        return UiFactory::CreateElement(parent, name, layout);
    }

    Hud() {
        // The HUD starts in landscape, at the same size the canvas is given below.
        // BM_HudLayoutTurned relies on this for its first frame to be a real turn.
        Screen::Of(device) = Screen{1280, 720};
        canvas = &UiFactory::CreateCanvas(device, "HUD", Vec2(1280, 720));
        SceneObject& root = canvas->gameObject();
        // Anchored along the whole top edge, so the width of -40 is relative to the parent: 1280 -
        // 40 = 1240.
        strip = &Element(root, "Scores", {Vec2(0, 1), Vec2(1, 1), Vec2(0.5f, 1), Vec2(-40, 80), Vec2(0, -10)}).gameObject();
        for (int team = 0; team < 2; ++team) {
            const Vec2 side(team == 0 ? 0.0f : 1.0f, 0.5f);
            SceneObject& panel = Element(*strip, "Team" + std::to_string(team), UiLayout::At(side, Vec2(500, 70))).gameObject();
            Element(panel, "Score", UiLayout::At(Vec2(0.5f), Vec2(80, 60)));
            for (int slot = 0; slot < 5; ++slot) {
                // The five slots are centred at 0.1, 0.3, 0.5, 0.7 and 0.9 of the panel's width,
                // which is 50 to 450 of its 500 units.
                SceneObject& s = Element(panel, "Slot" + std::to_string(slot),
                                         UiLayout::At(Vec2(0.1f + 0.2f * slot, 0.5f), Vec2(60, 60))).gameObject();
                Element(s, "Icon", UiLayout::Stretch(4));
                Element(s, "Name", UiLayout::At(Vec2(0.5f, 0), Vec2(60, 16)));
            }
        }
        feed = &Element(root, "Feed", UiLayout::At(Vec2(1, 1), Vec2(360, 200), Vec2(-20, -100))).gameObject();
        for (int row = 0; row < 5; ++row) {
            // Rows are 36 high and 40 apart, so the fifth ends at 4 * 40 + 36 = 196, within the
            // feed's height of 200.
            RectTransform& r = Element(*feed, "Row" + std::to_string(row),
                                       {Vec2(0, 1), Vec2(1, 1), Vec2(0.5f, 1), Vec2(0, 36), Vec2(0, -40.0f * row)});
            Element(r.gameObject(), "Killer", {Vec2(0), Vec2(0.45f, 1), Vec2(0.5f), Vec2(0), Vec2(0)});
            Element(r.gameObject(), "Victim", {Vec2(0.55f, 0), Vec2(1), Vec2(0.5f), Vec2(0), Vec2(0)});
            // The last row is the one that changes parent, and it takes its Killer and Victim
            // elements along.
            if (row == 4) feedRow = &r;
        }
        for (int stick = 0; stick < 2; ++stick) {
            const Vec2 corner(stick == 0 ? 0.0f : 1.0f, 0);
            RectTransform& base = Element(root, "Stick" + std::to_string(stick),
                                          UiLayout::At(corner, Vec2(220), Vec2(stick == 0 ? 160 : -160, 160)));
            // Only the stick bases and the buttons get a second layout, six elements in all; their
            // children keep one layout and follow the parent.
            base.SetPortraitLayout(UiLayout::At(corner, Vec2(260), Vec2(stick == 0 ? 170 : -170, 240)));
            Element(base.gameObject(), "Thumb", UiLayout::At(Vec2(0.5f), Vec2(90)));
        }
        for (int b = 0; b < 4; ++b) {
            // The offsets -165, -55, 55 and 165 centre the column on the anchor, with 20 units
            // between buttons of 90.
            RectTransform& button = Element(root, "Button" + std::to_string(b),
                                            UiLayout::At(Vec2(1, 0.5f), Vec2(90), Vec2(-60, 110.0f * b - 165)));
            button.SetPortraitLayout(UiLayout::At(Vec2(1, 0.7f), Vec2(110), Vec2(-70, 130.0f * b - 200)));
            Element(button.gameObject(), "Label", UiLayout::Stretch(8));
        }
        SceneObject& centre = Element(root, "Countdown", UiLayout::At(Vec2(0.5f), Vec2(400, 160))).gameObject();
        Element(centre, "Caption", {Vec2(0, 0.5f), Vec2(1), Vec2(0.5f), Vec2(0), Vec2(0)});
        Element(centre, "Seconds", {Vec2(0), Vec2(1, 0.5f), Vec2(0.5f), Vec2(0), Vec2(0)});
        SceneObject& health = Element(root, "Health", UiLayout::At(Vec2(0.5f, 0), Vec2(300, 24), Vec2(0, 40))).gameObject();
        // Both anchors are at the left edge, so the x of the size is the bar's whole width: 300
        // fills the parent. That lets BM_HudLayoutResized set the width directly.
        healthBar = &Element(health, "Fill", {Vec2(0), Vec2(0, 1), Vec2(0, 0.5f), Vec2(300, 0), Vec2(0)});
        // The first layout is done here, so that its cost stays out of the timed frames.
        canvas->UpdateLayout();
    }
};

// Runs one change and one layout pass request per iteration. The change is inside the timed loop,
// so its own cost is part of the reported time. It receives the frame number, counted from 0, to
// alternate or vary what it sets.
template <class Change>
void LayOutFrames(benchmark::State& state, Change change) {
    Hud hud;
    const LayoutPlan& plan = hud.canvas->layoutPlan();
    // Taken after the constructor's layout, so that only work done in the loop is counted. plan is
    // a reference, so reading it again after the loop gives the updated totals.
    const uint64_t passes = plan.passesRun(), plans = plan.plansMade();
    int64_t frame = 0;
    for (auto _ : state) {
        change(hud, frame++);
        hud.canvas->UpdateLayout();
    }
    state.counters["elements"] = hud.elements;
    // frame equals the number of iterations here, so a pass in every frame gives 1 and none gives
    // 0.
    state.counters["passesPerFrame"] = static_cast<double>(plan.passesRun() - passes) / static_cast<double>(frame);
    state.counters["plansPerFrame"] = static_cast<double>(plan.plansMade() - plans) / static_cast<double>(frame);
}

void BM_HudLayoutUnchanged(benchmark::State& state) {
    LayOutFrames(state, [](Hud&, int64_t) {});
}
void BM_HudLayoutResized(benchmark::State& state) {
    // The width runs from 0 to 299 and starts over, so it differs from the previous frame's every
    // time, including the first, which replaces 300.
    LayOutFrames(state, [](Hud& h, int64_t f) { h.healthBar->SetSizeDelta(Vec2(static_cast<float>(f % 300), 0)); });
}
void BM_HudLayoutRestructured(benchmark::State& state) {
    // Even frames move the row to the strip and odd ones back to the feed. It starts in the feed,
    // so frame 0 is already a real move.
    LayOutFrames(state, [](Hud& h, int64_t f) { h.feedRow->transform().SetParent(&(f % 2 ? h.feed : h.strip)->transform(), false); });
}
void BM_HudLayoutTurned(benchmark::State& state) {
    // Only the Screen value is replaced; the canvas is not told, and the UpdateLayout that follows
    // has to pick up the new size.
    LayOutFrames(state, [](Hud& h, int64_t f) { Screen::Of(h.device) = f % 2 ? Screen{1280, 720} : Screen{720, 1280}; });
}
// No iteration count is fixed for these four, so the library chooses it; the counters are per
// frame and stay comparable between runs of different length.
BENCHMARK(BM_HudLayoutUnchanged)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_HudLayoutResized)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_HudLayoutRestructured)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_HudLayoutTurned)->Unit(benchmark::kNanosecond);

}  // namespace
