#pragma once
// Small pieces shared by the skill and its delivery objects: taking effect templates from the
// pool with one log line per missing name, finding the unit behind a collider, the caster's
// muzzle, the side rules of targetSide, and applying a hit's side effects.
#include <string>
#include <vector>

#include "data/Enums.h"
#include "engine/core/Math.h"

namespace eng {
class Collider2D;
class GameObject;
class Transform;
} // namespace eng

namespace eng {
class TrailRenderer;
}

namespace wg {

class Role;

// Takes "FX/" + name from the pool. A missing template is reported once per name (naming `who`,
// the skill or object that asked) and later requests for it are skipped quietly; "" gives null.
eng::GameObject* TakeFX(const std::string& name, const std::string& who);
// Forgets the names reported missing and the warnings given: at every battle start, and in tests
// that add templates later.
void ResetMissingFX();
// One warning line per distinct message.
void WarnOnce(const std::string& message);

// The unit a collider belongs to (on its object or a parent), or null.
Role* RoleOf(const eng::Collider2D* collider);
// The caster's "SkillPoint" child (the muzzle), or the caster's own transform without one.
eng::Transform* SkillPointOf(Role& owner);
// The caster's facing (+1 without a controller).
int DirectionOf(Role& owner);
// The caster's base scale (1 without a controller or when it is not positive).
float ScaleBaseOf(Role& owner);
// The caster's setup scale (1 when it is not a positive finite number).
float ConfigScaleOf(const Role& owner);

// A flying trail's wobble: it emits, and its local y is 0.01 at step 1 of the four-frame
// counter, -0.01 at step 3 and 0 otherwise; returns the counter's next step.
int WobbleTrail(eng::TrailRenderer* trail, int counter);

// Unit vector from a to b; zero when they are closer than 0.00001.
eng::Vec2 UnitVector(eng::Vec2 a, eng::Vec2 b);
// A collider of this tag is one a delivery with `targetSide` may touch: everyone for 2, the
// owner's side for 1, the other side for -1.
bool AcceptsTag(RoleSide targetSide, const std::string& tag, const std::string& ownerTag);
// It is struck as an opponent (damage) rather than helped as an ally.
bool IsOpponent(RoleSide targetSide, const std::string& tag, const std::string& ownerTag);
// Every position present in both lists with a positive value: AddBuff on the struck unit.
void ApplyEffects(Role& struck, const std::vector<SkillsEffects>& effects, const std::vector<float>& values,
                  eng::Vec2 direction, Role* owner, float power);
// Being hit breaks the struck unit's combo: its first skill's counter goes back to 0.
void BreakCombo(Role& struck);

} // namespace wg
