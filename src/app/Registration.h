#pragma once

namespace wg {
// Registers every component type of the engine and the game with the component registry, so that
// templates and scenes can name them. Safe to call more than once.
void RegisterAllComponents();
}
