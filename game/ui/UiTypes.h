#pragma once
// Scene-file loaders of the user interface: the joysticks and their desktop input, the debug
// overlay and text labels, "UIGame" (the HUD) and "UIMain" (the main menu); the HUD's
// "AimIndicator" template and the "WorldHud" layer its world-space pieces stand on.
namespace Ruckmoor {

void RegisterUiTypes();

}  // namespace Ruckmoor
