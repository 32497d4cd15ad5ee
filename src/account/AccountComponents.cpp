/*
 * Registers VitalityCounter under its own name and binds two of its methods to strings, so they
 * can be called by name; both bindings ignore the argument they receive.
 */
#include "account/AccountComponents.h"

#include "account/VitalityCounter.h"
#include "engine/core/ComponentRegistry.h"

namespace wg {

void RegisterAccountComponents() {
    using eng::ComponentRegistry;
    ComponentRegistry::Register<VitalityCounter>("VitalityCounter");
    ComponentRegistry::Method<VitalityCounter>("VitalityCounter", "addVit", [](VitalityCounter& c, const eng::MethodArg&) { c.addVit(); });
    ComponentRegistry::Method<VitalityCounter>("VitalityCounter", "updVit6", [](VitalityCounter& c, const eng::MethodArg&) { c.updVit6(); });
}

} // namespace wg
