#pragma once
namespace wg {
// Registers the battle's screen pieces (UIPowerWheel with its ChoosePowerUp(n) call, UIPowerUp,
// UIPopupText).
void RegisterBattleUiComponents();
} // namespace wg
