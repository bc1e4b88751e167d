#pragma once
// "AimIndicator": the marker the HUD hangs ahead of the local player's muzzle, a dot in a ring of
// four ticks in the bright green of energy, which reads against the floor, the sky and both team
// colours. The chase camera looks over the soldier's helmet, so anything level with the muzzle
// ahead of it is hidden behind the soldier: the marker stands that much above its root, where the
// player looks, and moves across the view as the turret turns ahead of the camera. Every part is
// on the world-HUD layer and has no collider: it never stops a bullet or a step.
#include "engine/core/Template.h"

namespace Ruckmoor {

struct AimIndicatorTuning {
    /// [Units: world units] the marker above its root: clear of the helmet from the chase camera
    static constexpr float lift = 0.95f;
    static constexpr float tickOffset = 0.36f;  ///< [Units: world units] from the dot to each tick's centre
    static constexpr float tickLength = 0.26f;  ///< [Units: world units]
    static constexpr float tickWidth = 0.08f;   ///< [Units: world units]
    static constexpr float dotSize = 0.22f;     ///< [Units: world units] across
};

const Engine::Template& AimIndicatorTemplate();

}  // namespace Ruckmoor
