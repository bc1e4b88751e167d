#include "game/ui/LabelLayout.h"

#include <algorithm>
#include <numeric>

namespace Ruckmoor {

namespace {
bool Overlap(const Engine::Rect& a, const Engine::Rect& b, float gap) {
    return a.x < b.x + b.width + gap && b.x < a.x + a.width + gap && a.y < b.y + b.height + gap &&
           b.y < a.y + a.height + gap;
}

Engine::Rect KeptOnScreen(Engine::Rect r, Engine::Vec2 screen, float margin) {
    r.x = std::clamp(r.x, margin, std::max(margin, screen.x - margin - r.width));
    r.y = std::clamp(r.y, margin, std::max(margin, screen.y - margin - r.height));
    return r;
}

bool OverlapsAny(const Engine::Rect& r, const std::vector<Engine::Rect>& placed, float gap) {
    return std::any_of(placed.begin(), placed.end(), [&](const Engine::Rect& p) { return Overlap(r, p, gap); });
}
}  // namespace

std::vector<LabelPlacement> PlaceLabels(const std::vector<LabelCandidate>& candidates, Engine::Vec2 screen,
                                        const LabelLayoutRules& rules) {
    std::vector<LabelPlacement> out(candidates.size());
    std::vector<size_t> order(candidates.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return candidates[a].depth < candidates[b].depth; });
    std::vector<Engine::Rect> placed;
    for (size_t i : order) {
        const LabelCandidate& c = candidates[i];
        if (c.depth <= 0 || !c.inSight || static_cast<int>(placed.size()) >= rules.most) continue;
        Engine::Rect r{c.anchor.x - c.size.x * 0.5f, c.anchor.y - c.size.y, c.size.x, c.size.y};
        r = KeptOnScreen(r, screen, rules.margin);
        if (OverlapsAny(r, placed, rules.gap)) {
            // one step up, above the nearer label it would cover; a crowd beyond that is dropped
            Engine::Rect above = r;
            above.y -= r.height + rules.gap;
            above = KeptOnScreen(above, screen, rules.margin);
            if (OverlapsAny(above, placed, rules.gap)) continue;
            r = above;
        }
        placed.push_back(r);
        out[i] = LabelPlacement{true, c.depth > rules.fadeFrom ? rules.fadedAlpha : 1.0f, r};
    }
    return out;
}

}  // namespace Ruckmoor
