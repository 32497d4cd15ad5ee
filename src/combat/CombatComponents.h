#pragma once
// Registers the unit components (Role, CoinObject, FloatingBar) and their methods by name.
namespace wg {
void RegisterCombatComponents();
}
