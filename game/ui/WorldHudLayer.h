#pragma once
// The layer of the HUD pieces that stand in the world rather than on the screen: the soldiers'
// overhead displays (name, health and shield bars) and the local player's aim indicator. The
// match scenes' follow camera hides it while the local player is dead and after the end of the
// match, so the killer camera and the last view show the soldiers and the field, with the death
// screen's own big type naming the killer instead of the floating labels.
namespace Ruckmoor {

inline constexpr int kWorldHudLayer = 12;
inline constexpr const char* kWorldHudLayerName = "WorldHud";

}  // namespace Ruckmoor
