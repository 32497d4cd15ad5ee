#pragma once
// The game's two scenes: 0 "Loading" (the boot) and 1 "Main".
#include <functional>

namespace eng {
class Engine;
}

namespace wg {
class GameMaster;

void RegisterScenes(eng::Engine& engine);
// How the main scene is built: with the controlled hero under automatic control in battle, and a
// call once its battle master exists (autoplay attaches itself there).
void SetMainSceneOptions(bool automatic, std::function<void(GameMaster&)> built);
} // namespace wg
