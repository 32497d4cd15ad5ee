/*
 * Fills a skill from its table record and passes combo steps on to the owner's animator; both rely
 * on owner being set beforehand.
 */
#include "combat/RoleSkill.h"

#include "combat/Role.h"
#include "engine/anim/Animator.h"

namespace wg {

void RoleSkill::Init(const SkillData& d) {
    index = d.Index;
    autoUse = d.AutoUse;
    interruptable = d.Interruptable;
    Cooldown = d.Cooldown;
    Damage = d.Damage;
    Distance = d.Distance;
    moveDistance = d.MoveDistance;
    stopWhenUse = d.StopWhenUse;
    Radius = d.Radius;
    Delay = d.Delay;
    combo = d.Combo;
    skillName = d.SkillName;
    gainMP = d.GainMP;
    type = d.Type;
    effects = d.Effects;
    effectsValues = d.EffectsValues;
    targetSide = d.TargetSide;
    BulletFX = d.BulletFX;
    HitFX = d.HitFX;
    bulletSpeed = d.BulletSpeed;
    camShakeAmt = d.CamShakeAmt;
    camShakeLength = d.CamShakeLength;
    castTime = d.CastTime;
    // Without an owner, skillPoint keeps the value it had.
    if (Role* o = owner.Get()) skillPoint = &o->transform();
    // A cast time of 2 with a cooldown of 1.5 gives a cooldown of 2.
    if (castTime > Cooldown) Cooldown = castTime;
}

eng::Routine RoleSkill::Use() { co_return; }

void RoleSkill::setComboCurrent(int value) {
    Role* o = owner.Get();
    if (!o || !o->canCombo) return;
    comboCurrent_ = value;
    // The step stays stored even when the owner has no animator.
    if (eng::Animator* a = o->RoleAnimator()) a->SetInteger("Combo", value);
}

} // namespace wg
