#pragma once
// Scene-file loaders of the game's screens: "UIGame" (the HUD) and "UIMain" (the main menu).
namespace Ruckmoor {

void RegisterUiTypes();

}  // namespace Ruckmoor
