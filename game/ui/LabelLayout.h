#pragma once
// Where the soldiers' floating names go on the screen, so they stay readable: hidden where a wall
// hides the soldier, nearest first, a label that would cover a nearer one nudged above it once
// and otherwise dropped, the far ones faded, and every shown label kept inside the screen.
// Positions are GUI pixels from the top-left corner.
#include <vector>

#include "engine/core/Transform.h"
#include "engine/ui/UiLayout.h"

namespace Ruckmoor {

struct LabelCandidate {
    Engine::Vec2 anchor{0};  ///< the middle of the label's lower edge, over the soldier's head
    Engine::Vec2 size{0};    ///< [Units: GUI px] the label's box
    float depth = 0;         ///< [Units: world units] in front of the camera; <= 0: behind it
    bool inSight = true;     ///< nothing solid between the camera and the soldier
};

struct LabelPlacement {
    bool shown = false;
    float alpha = 0;        ///< 0..1
    Engine::Rect rect;      ///< where it is drawn, when shown
};

struct LabelLayoutRules {
    float margin = 6;        ///< [Units: GUI px] kept free at the screen's edges
    float gap = 2;           ///< [Units: GUI px] between two labels
    int most = 6;            ///< labels shown at once
    float fadeFrom = 18;     ///< [Units: world units] labels further than this are faded
    float fadedAlpha = 0.55f;
};

/// The placement of every candidate, in the candidates' order.
std::vector<LabelPlacement> PlaceLabels(const std::vector<LabelCandidate>& candidates, Engine::Vec2 screen,
                                        const LabelLayoutRules& rules = {});

}  // namespace Ruckmoor
