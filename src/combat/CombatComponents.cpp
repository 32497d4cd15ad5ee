/*
 * Registers the unit components under fixed type names and exposes the pickup's Effect method for
 * calls by name.
 */
#include "combat/CombatComponents.h"

#include <string>
#include <variant>

#include "combat/CoinObject.h"
#include "combat/FloatingBar.h"
#include "combat/Role.h"
#include "combat/RoleController.h"
#include "engine/core/ComponentRegistry.h"

namespace wg {

void RegisterCombatComponents() {
    using eng::ComponentRegistry;
    using eng::MethodArg;
    ComponentRegistry::Register<Role>("Role");
    ComponentRegistry::Register<RoleController>("RoleController");
    ComponentRegistry::Register<CoinObject>("CoinObject");
    ComponentRegistry::Register<FloatingBar>("FloatingBar");
    // Pickup animations may set further triggers on themselves.
    ComponentRegistry::Method<CoinObject>("CoinObject", "Effect", [](CoinObject& c, const MethodArg& a) {
        // The argument can hold other types than a string; get_if then gives null and the call
        // does nothing.
        if (auto* s = std::get_if<std::string>(&a)) c.Effect(*s);
    });
}

} // namespace wg
