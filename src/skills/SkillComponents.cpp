/*
 * Ties the names used in effect templates to the delivery component classes, and installs the
 * skill factory along with them, so one call prepares everything skills need.
 */
#include "skills/SkillComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "skills/Damage.h"
#include "skills/Grenade.h"
#include "skills/Missle.h"
#include "skills/Projectile.h"
#include "skills/Skill.h"
#include "skills/Summon.h"
#include "skills/Swarn.h"

namespace wg {

void RegisterSkillComponents() {
    using eng::ComponentRegistry;
    using eng::MethodArg;
    // Each string is the key for its class, so renaming one requires the same change in the
    // templates that use it.
    ComponentRegistry::Register<Projectile>("Projectile");
    ComponentRegistry::Register<Missle>("Missle");
    ComponentRegistry::Register<Damage>("Damage");
    ComponentRegistry::Register<Grenade>("Grenade");
    ComponentRegistry::Register<Summon>("Summon");
    ComponentRegistry::Register<Swarn>("Swarn");
    // Summon templates call this from their animation, once per unit to appear.
    ComponentRegistry::Method<Summon>("Summon", "SummonUnit", [](Summon& s, const MethodArg&) { s.SummonUnit(); });
    InstallSkills();
}

} // namespace wg
