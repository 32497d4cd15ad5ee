/*
 * Ties component classes to the names the engine's registry knows them by; the strings are written
 * by hand, so renaming a class does not change its registered name.
 */
#include "runtime/RuntimeComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "runtime/InitGameData.h"
#include "runtime/ObjectPoolManager.h"
#include "runtime/ResourcesLoader.h"
#include "runtime/ShowFPS.h"
#include "runtime/TimeManager.h"

namespace wg {

void RegisterRuntimeComponents() {
    eng::ComponentRegistry::Register<ShowFPS>("ShowFPS");
    eng::ComponentRegistry::Register<TimeManager>("TimeManager");
    eng::ComponentRegistry::Register<InitGameData>("InitGameData");
    eng::ComponentRegistry::Register<ResourcesLoader>("ResourcesLoader");
    RegisterPoolComponents();
}

} // namespace wg
