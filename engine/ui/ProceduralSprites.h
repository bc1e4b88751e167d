#pragma once
// Sprites drawn in code, so the repository carries no binary art.
//   "RankBadge0" .. "RankBadge7"  rank badges, lowest first: a shield with 1..8 chevrons/stars
//   "JoystickBase", "JoystickThumb"  the on-screen stick's ring and knob
//   "JoystickMoveBase", "JoystickMoveThumb"  the move stick: a dark pad with four arrows, a steel knob
//   "JoystickAimBase", "JoystickAimThumb"    the aim stick: a pad with sight marks, a red knob with a cross
//   "White"  a plain white square (panels, bars)
//   "Panel"  a plain dark, see-through square behind light text (labels)
#include <vector>

#include "engine/ui/Sprite.h"

namespace Engine::ProceduralSprites {

constexpr int kRankBadgeCount = 8;

SpritePtr RankBadge(int rank);
SpritePtr JoystickBase();
SpritePtr JoystickThumb();
SpritePtr JoystickMoveBase();
SpritePtr JoystickMoveThumb();
SpritePtr JoystickAimBase();
SpritePtr JoystickAimThumb();
SpritePtr White();
SpritePtr Panel();
/// Every sprite above.
std::vector<SpritePtr> All();

}  // namespace Engine::ProceduralSprites
