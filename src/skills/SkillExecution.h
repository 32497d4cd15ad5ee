#pragma once
// What the unit controller needs to run skills: the Skill class (tests, Use routine, readiness),
// the caster interface it implements for them, the delivery interface and the hooks other parts
// install. Include this one header.
//
//   auto* s = dynamic_cast<Skill*>(role->skills[i].get());   // every skill of a set-up unit
//   if (s->autoUse && s->Affordable() && s->Ready() && s->CanHit())
//       controller.StartRoutine(s->Use());
#include "skills/IBullet.h"
#include "skills/ISkillCaster.h"
#include "skills/Skill.h"
#include "skills/SkillHooks.h"
