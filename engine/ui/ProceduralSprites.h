#pragma once
// Sprites drawn in code, so the repository carries no binary art: the painter a game draws its
// own pictures with, and the engine's widget set every sprite library holds.
//   "JoystickBase", "JoystickThumb"  the on-screen stick's ring and knob
//   "JoystickMoveBase", "JoystickMoveThumb"  the move stick: a dark pad with four arrows, a steel knob
//   "JoystickAimBase", "JoystickAimThumb"    the aim stick: a pad with sight marks, a red knob with a cross
//   "White"  a plain white square (panels, bars)
//   "Panel"  a plain dark, see-through square behind light text (labels)
#include <functional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/ui/Sprite.h"

namespace Engine::ProceduralSprites {

/// The colour (straight alpha) at a point of the picture: u and v run from -1 to 1 across it,
/// from the centre, v up.
using Shade = std::function<glm::vec4(float u, float v)>;

/// A square sprite of `size` pixels [Limit: > 0], each pixel shaded at its centre.
SpritePtr Paint(std::string name, int size, const Shade& shade);
/// 1 well inside `edge`, 0 outside it, with a soft rim of 1/32 across: `d` is the distance.
float Smooth(float edge, float d);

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
