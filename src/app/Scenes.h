#pragma once
// The game's two scenes: 0 "Loading" (the boot) and 1 "Main".
namespace eng {
class Engine;
}

namespace wg {
void RegisterScenes(eng::Engine& engine);
}
