/*
 * Ties the camera components to the names they are created and called by, and connects skills to
 * the camera shake. The small lambdas adapt methods without parameters to the registry's signature
 * and ignore the argument passed in.
 */
#include "camera/CameraComponents.h"

#include "camera/Camera2DFollow.h"
#include "camera/CameraShake.h"
#include "camera/Parallaxing.h"
#include "camera/Tiling.h"
#include "engine/core/ComponentRegistry.h"
#include "skills/SkillHooks.h"

namespace wg {

void RegisterCameraComponents() {
    using eng::ComponentRegistry;
    using eng::MethodArg;
    ComponentRegistry::Register<Camera2DFollow>("Camera2DFollow");
    ComponentRegistry::Method<Camera2DFollow>("Camera2DFollow", "SetMenuMode",
                                              [](Camera2DFollow& c, const MethodArg&) { c.SetMenuMode(); });
    ComponentRegistry::Method<Camera2DFollow>("Camera2DFollow", "SetWaitingMode",
                                              [](Camera2DFollow& c, const MethodArg&) { c.SetWaitingMode(); });
    // SetFatalityMode has no entry here; it needs a victim object, so code calls it directly.
    ComponentRegistry::Method<Camera2DFollow>("Camera2DFollow", "SetBattleMode",
                                              [](Camera2DFollow& c, const MethodArg&) { c.SetBattleMode(); });
    ComponentRegistry::Register<CameraShake>("CameraShake");
    ComponentRegistry::Method<CameraShake>("CameraShake", "DoShake", [](CameraShake& c, const MethodArg&) { c.DoShake(); });
    ComponentRegistry::Method<CameraShake>("CameraShake", "StopShake",
                                           [](CameraShake& c, const MethodArg&) { c.StopShake(); });
    ComponentRegistry::Register<Parallaxing>("Parallaxing");
    ComponentRegistry::Register<Tiling>("Tiling");
    InstallCameraShakeHook();
}

// Request is static and looks up the enabled shake component at each call, so the hook can be set
// before any such component exists.
void InstallCameraShakeHook() { SkillHooks::cameraShake = &CameraShake::Request; }

} // namespace wg
