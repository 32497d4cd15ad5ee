/*
 * Fills the component registry in one pass over the engine's and the game's registration
 * functions, then installs the wave compiler; RunGame calls it before it creates the engine and
 * registers the scenes.
 */
#include "app/Registration.h"

#include "account/AccountComponents.h"
#include "battle/GameMaster.h"
#include "battle/ProgressionComponents.h"
#include "battle/TutorialManager.h"
#include "camera/CameraComponents.h"
#include "combat/CombatComponents.h"
#include "engine/anim/Animator.h"
#include "engine/input/OnScreenControls.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/UiComponents.h"
#include "input/UIJoystick.h"
#include "engine/physics/Physics2D.h"
#include "runtime/RuntimeComponents.h"
#include "skills/SkillComponents.h"
#include "ui/BattleUiComponents.h"
#include "ui/UiScreens.h"
#include "waves/EnemySpawner.h"
#include "waves/WaveCompiler.h"

namespace wg {

void RegisterAllComponents() {
    // The flag lives as long as the process and is set before the first registration, so a second
    // call, even one made from within a registration function, returns at once. A new component
    // family needs its call added below.
    static bool done = false;
    if (done) return;
    done = true;
    eng::RegisterAnimComponents();
    eng::RegisterRenderComponents();
    eng::RegisterTrailRenderer();
    eng::RegisterUiComponents();
    eng::RegisterInputComponents();
    RegisterPlayerInputComponents();
    RegisterRuntimeComponents();
    RegisterAccountComponents();
    eng::RegisterPhysicsComponents();
    RegisterCombatComponents();
    RegisterSkillComponents();
    RegisterUiScreens();
    RegisterBattleUiComponents();
    RegisterCameraComponents();
    RegisterWaveComponents();
    RegisterBattleComponents();
    RegisterProgressionComponents();
    RegisterTutorial();
    InstallWaveCompiler();
}

} // namespace wg
