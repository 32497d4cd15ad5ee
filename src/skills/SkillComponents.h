#pragma once
// Registers the delivery components (Projectile, Missle, Damage, Grenade, Summon, Swarn) by name
// for effect templates, their animation-event methods, and makes units' skills Skill objects.
namespace wg {
void RegisterSkillComponents();
}
