#pragma once

namespace wg {
// Registers the runtime services' components (pools, timers, overlays) by type name.
void RegisterRuntimeComponents();
}
