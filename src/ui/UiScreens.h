#pragma once
namespace wg {
// Registers the game's screen components (UIPatchNotes, ToggleOffCheckmark) and their callable methods.
void RegisterUiScreens();
} // namespace wg
