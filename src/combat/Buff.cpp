/*
 * Runs timed effects on a unit through one cycle: OnUpdate calls the derived OnApply on the first
 * update or OnEnd once the time is up, then BaseStep shows the pooled effect or removes the buff.
 * End times are absolute game times, compared with the engine's clock. Effects that change mass,
 * animator, material or attributes undo it in OnEnd, and their Revert runs the same step when the
 * buff is cleared early. Immobilized and Immune are end times on the unit and run out by
 * themselves.
 */
#include "combat/Buff.h"

#include <algorithm>
#include <cmath>

#include "combat/CombatHooks.h"
#include "combat/IRoleController.h"
#include "combat/Role.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Material.h"
#include "runtime/Debug.h"
#include "runtime/ObjectPoolManager.h"

namespace wg {

namespace {

constexpr float kFrozenMass = 100;

float Now() { return eng::Time::time(); }

void StopBody(Role& r) {
    if (eng::Rigidbody2D* rb = r.Body()) rb->SetVelocity({0, 0});
}

void AddMass(Role& r, float delta) {
    if (eng::Rigidbody2D* rb = r.Body()) rb->SetMass(rb->Mass() + delta);
}

void EnableAnimator(Role& r, bool on) {
    if (eng::Animator* a = r.RoleAnimator()) a->SetEnabled(on);
}

void Trigger(Role& r, const char* name) {
    if (eng::Animator* a = r.RoleAnimator()) a->SetTrigger(name);
}

std::shared_ptr<eng::Material> StoneMaterial() {
    if (CombatHooks::stoneMaterial) return CombatHooks::stoneMaterial;
    // The lookup runs once per process, and its result is kept even when it finds nothing; a hook
    // material set later still wins.
    static std::shared_ptr<eng::Material> builtIn = eng::Material::Find("Custom/Stone");
    return builtIn;
}

} // namespace

// ---- base --------------------------------------------------------------------------------------

Buff::Buff(Role& r, float end, std::string fxName) : endTime(end), role(&r), fx_name(std::move(fxName)) {}

bool Buff::IsEnded() const { return Now() >= endTime; }

bool Buff::ValueUpdate(float value) {
    const float end = Now() + value;
    if (endTime < end) {
        endTime = end;
        return true;
    }
    return false;
}

void Buff::OnUpdate() {
    if (!role) return;
    // The derived step must come first: BaseStep sets aplied and may release the last owner of
    // this object. A buff that is already over at its first update is still applied, and ends at a
    // later one.
    if (!aplied) OnApply();
    else if (IsEnded()) OnEnd();
    BaseStep();
}

void Buff::BaseStep() {
    Role* r = role.Get();
    if (!r) return;
    if (!aplied) {
        if (!fx_name.empty()) {
            eng::GameObject* fx = ObjectPoolManager::Take("FX/", fx_name);
            if (!fx) {
                Role::ErrorOnce("Buff effect FX/" + fx_name + " missing: the buff shows no effect");
            } else {
                // On the unit, at a size and facing of its own whatever the unit's scale.
                IRoleController* c = r->Controller();
                eng::Transform& host = c ? c->ControllerComponent().transform() : r->transform();
                float base = c ? c->ScaleBase() : std::fabs(host.LocalScale().x);
                // The negated test also catches NaN, which would otherwise reach the divisions
                // below.
                if (!(base > 0)) base = 1;
                const float dir = c ? static_cast<float>(c->Direction()) : 1.f;
                fx->transform().SetPosition(host.Position());
                fx->transform().SetParent(&host, true);
                fx->transform().SetLocalPosition({0, 0, 0});
                // Cancels the host's scale: with base 2 and direction -1 the effect gets (-0.5,
                // 0.5, 0.5).
                fx->transform().SetLocalScale({dir / base, 1 / base, 1 / base});
                bufEffect = eng::Ref<eng::GameObject>(fx);
            }
        }
        aplied = true;
    } else if (IsEnded()) {
        ReturnEffect();
        r->RemoveBuff(this);  // last statement: the list may have held the only owner
    }
}

void Buff::ReturnEffect() {
    if (eng::GameObject* fx = bufEffect.Get()) ObjectPoolManager::Unspawn(fx);
    bufEffect.Reset();
}

void Buff::Revert() { ReturnEffect(); }

// ---- knock-back --------------------------------------------------------------------------------

BuffKnockback::BuffKnockback(Role& r, float value, eng::Vec2 dir, float m)
    : Buff(r, Now() + value, ""), direction(dir), mult(m) {}

void BuffKnockback::OnApply() {
    Role& r = *role;
    const float now = Now();
    // A unit already held at least until this buff's end is not pushed. Otherwise it is
    // immobilized for a fifth of the remaining time: for 0.5 s left and mult 1000 that is 0.1 s,
    // with an impulse of 500 along direction.
    if (r.roleState.Immobilized < endTime) {
        r.roleState.Immobilized = now + (endTime - now) / 5;
        StopBody(r);
        if (eng::Rigidbody2D* rb = r.Body()) rb->AddImpulse(direction * (mult * (endTime - now)));
        Trigger(r, "Hitted");
    }
}

void BuffKnockback::OnEnd() { StopBody(*role); }

// ---- control effects ---------------------------------------------------------------------------

BuffControl::BuffControl(Role& r, float value, std::string fxName)
    : Buff(r, 0, std::move(fxName)), s_(r.ControlFactor()) {
    // Set here and not in the base call, because s_ is initialised only after the base class.
    endTime = Now() + s_ * value;
}

void BuffControl::Immobilize() {
    Role& r = *role;
    r.roleState.Immobilized = std::max(r.roleState.Immobilized, endTime);
    StopBody(r);
}

bool BuffControl::ValueUpdate(float value) {
    // The factor taken at creation is used again, so an extension is scaled like the first
    // duration even if control of the unit has changed since.
    if (!Buff::ValueUpdate(value * s_)) return false;
    if (Role* r = role.Get()) r->roleState.Immobilized = std::max(r->roleState.Immobilized, endTime);
    return true;
}

void BuffFreeze::OnApply() {
    Immobilize();
    AddMass(*role, kFrozenMass);
    EnableAnimator(*role, false);
}

void BuffFreeze::OnEnd() {
    // Subtracts the amount that OnApply added instead of restoring a saved mass, so other changes
    // of mass in between survive.
    AddMass(*role, -kFrozenMass);
    EnableAnimator(*role, true);
}

void BuffFreeze::Revert() {
    // A buff cleared before its first update has added no mass, so there is nothing to take back.
    if (aplied && role) OnEnd();
    Buff::Revert();
}

void BuffStun::OnApply() {
    Immobilize();
    Trigger(*role, "Hitted");
}

void BuffSleep::OnApply() {
    Immobilize();
    Trigger(*role, "Hitted");
}

void BuffStone::OnApply() {
    Immobilize();
    AddMass(*role, kFrozenMass);
    EnableAnimator(*role, false);
    if (auto stone = StoneMaterial()) role->ApplyMaterial(stone);
}

void BuffStone::OnEnd() {
    AddMass(*role, -kFrozenMass);
    EnableAnimator(*role, true);
    // Puts the unit's own material back on its renderers, the one that carries its opacity.
    role->ApplyMaterial(role->sharedMaterial);
}

void BuffStone::Revert() {
    if (aplied && role) OnEnd();
    Buff::Revert();
}

// ---- immune, attack boost, action timer --------------------------------------------------------

BuffImmune::BuffImmune(Role& r, float value) : Buff(r, Now() + value, "fx_shield") {}

void BuffImmune::OnApply() { role->roleState.Immune = std::max(role->roleState.Immune, endTime); }

bool BuffImmune::ValueUpdate(float value) {
    if (!Buff::ValueUpdate(value)) return false;
    if (Role* r = role.Get()) r->roleState.Immune = std::max(r->roleState.Immune, endTime);
    return true;
}

BuffAttackUp::BuffAttackUp(Role& r, float value, float p) : Buff(r, Now() + value, "fx_attackUp"), power(p) {}

void BuffAttackUp::OnApply() {
    // Changes the live attributes only. Several boosts can run together, since each one later
    // subtracts exactly its own power.
    RoleAttributes& a = role->Attributes;
    a.SetAttackDamage(a.AttackDamage() + power);
    a.SetAbilityPower(a.AbilityPower() + power);
    Debug::Log("AttUp " + std::to_string(a.AttackDamage()));
}

void BuffAttackUp::OnEnd() {
    RoleAttributes& a = role->Attributes;
    a.SetAttackDamage(a.AttackDamage() - power);
    a.SetAbilityPower(a.AbilityPower() - power);
    Debug::Log("AttDown " + std::to_string(a.AttackDamage()));
}

void BuffAttackUp::Revert() {
    if (aplied && role) OnEnd();
    Buff::Revert();
}

BuffActionTimer::BuffActionTimer(Role& r, float value, std::function<void()> a)
    : Buff(r, Now() + value, ""), action(std::move(a)) {}

void BuffActionTimer::OnEnd() {
    // Runs only at the regular end: Revert is not overridden with this step, so clearing the
    // unit's buffs drops the action unperformed.
    if (action) action();
}

} // namespace wg
