#pragma once
namespace wg {
// Registers the game's screen components (UIPatchNotes, ToggleOffCheckmark, the battle HUD, the preparation and result screens) and their callable methods.
void RegisterUiScreens();
} // namespace wg
