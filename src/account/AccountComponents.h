#pragma once
namespace wg {
// Registers the account's scene components (the bread counter) with the component registry.
void RegisterAccountComponents();
} // namespace wg
