#pragma once
// The career rank badges, drawn at start with the engine's sprite painter:
//   "RankBadge0" .. "RankBadge7"  lowest first: a shield of bronze, silver, gold or platinum with
//                                 one or two chevrons
// The HUD and the menu show them by name (their rankImages).
#include <vector>

#include "engine/ui/Sprite.h"

namespace Ruckmoor {

constexpr int kRankBadgeCount = 8;

/// The badge of `rank`, clamped to 0..kRankBadgeCount - 1.
Engine::SpritePtr RankBadge(int rank);
/// Every device's sprite library holds the badges from now on (once a process is enough).
void RegisterRankBadges();

}  // namespace Ruckmoor
