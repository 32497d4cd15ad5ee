#include "runtime/RuntimeComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "runtime/ShowFPS.h"

namespace wg {

void RegisterRuntimeComponents() {
    eng::ComponentRegistry::Register<ShowFPS>("ShowFPS");
}

} // namespace wg
