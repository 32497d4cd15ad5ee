/*
 * Makes the four hero progression components known to the component registry by name, and
 * HeroTrophies' Promote callable by name as well.
 */
#include "battle/ProgressionComponents.h"

#include "battle/HeroLevelExp.h"
#include "battle/HeroStats.h"
#include "battle/HeroTrophies.h"
#include "battle/QualityFlag.h"
#include "engine/core/ComponentRegistry.h"

namespace wg {

void RegisterProgressionComponents() {
    using eng::ComponentRegistry;
    ComponentRegistry::Register<HeroTrophies>("HeroTrophies");
    ComponentRegistry::Register<HeroLevelExp>("HeroLevelExp");
    ComponentRegistry::Register<QualityFlag>("QualityFlag");
    ComponentRegistry::Register<HeroStats>("HeroStats");
    // Promote takes no parameters, so the lambda drops the argument the registry passes.
    ComponentRegistry::Method<HeroTrophies>("HeroTrophies", "Promote",
                                            [](HeroTrophies& t, const eng::MethodArg&) { t.Promote(); });
}

} // namespace wg
