/*
 * Turns names, colliders and controllers into what delivery objects need, with a neutral answer
 * when something is absent. Two static sets outlive the calls: one holds template names that
 * failed and cuts later requests short, the other holds warnings already logged, and
 * ResetMissingFX empties both. On a contact Projectile goes through AcceptsTag, RoleOf, IsOpponent
 * and ApplyEffects in that order. The controller wrappers share one cast to ISkillCaster.
 */
#include "skills/DeliveryUtil.h"

#include <cmath>
#include <set>

#include "combat/IRoleController.h"
#include "combat/Role.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/TrailRenderer.h"
#include "runtime/ComfortSettings.h"
#include "runtime/Debug.h"
#include "runtime/ObjectPoolManager.h"
#include "skills/ISkillCaster.h"

namespace wg {

namespace {
std::set<std::string>& Missing() {
    static std::set<std::string> names;
    return names;
}
std::set<std::string>& Said() {
    static std::set<std::string> lines;
    return lines;
}
} // namespace

eng::GameObject* TakeFX(const std::string& name, const std::string& who) {
    if (name.empty()) return nullptr;
    // A name that failed once stays unavailable until ResetMissingFX, even if its template is
    // added meanwhile.
    if (Missing().count(name)) return nullptr;
    eng::GameObject* obj = ObjectPoolManager::Take("FX/", name);
    if (!obj) {
        Missing().insert(name);
        Debug::LogWarning("Effect template FX/" + name + " asked for by " + who + " does not exist; it is skipped");
        return nullptr;
    }
    ComfortSettings::DimIfFlash(*obj, name.c_str());
    return obj;
}

void ResetMissingFX() {
    Missing().clear();
    Said().clear();
}

void WarnOnce(const std::string& message) {
    if (Said().insert(message).second) Debug::LogWarning(message);
}

int WobbleTrail(eng::TrailRenderer* trail, int counter) {
    if (trail) {
        trail->emitting = true;
        eng::Transform& t = trail->transform();
        const eng::Vec3 p = t.LocalPosition();
        t.SetLocalPosition({p.x, counter == 1 ? 0.01f : counter == 3 ? -0.01f : 0.f, p.z});
    }
    // The counter moves on without a trail too, so callers can pass null and store the result
    // every frame.
    return (counter + 1) % 4;
}

Role* RoleOf(const eng::Collider2D* collider) {
    if (!collider) return nullptr;
    return collider->gameObject().GetComponentInParent<Role>();
}

eng::Transform* SkillPointOf(Role& owner) {
    if (eng::Transform* t = owner.transform().Find("SkillPoint")) return t;
    return &owner.transform();
}

int DirectionOf(Role& owner) {
    IRoleController* c = owner.Controller();
    return c && c->Direction() < 0 ? -1 : 1;
}

float ScaleBaseOf(Role& owner) {
    IRoleController* c = owner.Controller();
    const float s = c ? c->ScaleBase() : 1.f;
    // Infinity passes s > 0, so the finite test is needed as well; callers multiply by this value.
    return std::isfinite(s) && s > 0 ? s : 1.f;
}

float ConfigScaleOf(const Role& owner) {
    const float s = owner.Config.Scale;
    return std::isfinite(s) && s > 0 ? s : 1.f;
}

eng::Vec2 UnitVector(eng::Vec2 a, eng::Vec2 b) {
    const eng::Vec2 d = b - a;
    const float m = d.Magnitude();
    // Written as a negated >= so that a NaN distance also gives the zero vector instead of
    // spreading into the direction.
    if (!(m >= 0.00001f)) return {};
    return d / m;
}

bool AcceptsTag(RoleSide targetSide, const std::string& tag, const std::string& ownerTag) {
    switch (targetSide) {
    case RoleSide::Both: return true;
    case RoleSide::Player: return tag == ownerTag;
    // Every tag but the owner's passes, so a collider with no unit behind it has to be dropped
    // later, when RoleOf gives null.
    case RoleSide::Enemy: return tag != ownerTag;
    default: return false;
    }
}

bool IsOpponent(RoleSide targetSide, const std::string& tag, const std::string& ownerTag) {
    // For Enemy the tag is not looked at. A homing projectile skips AcceptsTag, so its target
    // counts as an opponent even when it carries the owner's tag.
    return targetSide == RoleSide::Enemy || (targetSide == RoleSide::Both && tag != ownerTag);
}

void ApplyEffects(Role& struck, const std::vector<SkillsEffects>& effects, const std::vector<float>& values,
                  eng::Vec2 direction, Role* owner, float power) {
    // Unequal lists are cut to the shorter one: three effects with the values 2 and 0 give a
    // single AddBuff, since the second value is not positive and the third effect has none.
    const std::size_t n = std::min(effects.size(), values.size());
    for (std::size_t i = 0; i < n; ++i)
        if (values[i] > 0) struck.AddBuff(effects[i], values[i], direction, owner, power);
}

void BreakCombo(Role& struck) {
    if (struck.canCombo && !struck.skills.empty()) struck.skills.front()->setComboCurrent(0);
}

namespace {
// A dynamic_cast of null gives null, so a missing controller and one without ISkillCaster take the
// same fallback in the wrappers below.
ISkillCaster* Caster(IRoleController* c) { return dynamic_cast<ISkillCaster*>(c); }
} // namespace

eng::Collider2D* TargetColliderOf(IRoleController* c) {
    if (ISkillCaster* k = Caster(c)) return k->TargetCollider();
    return nullptr;
}

void SetUsingSkill(IRoleController* c, float until) {
    if (ISkillCaster* k = Caster(c)) k->SetUsingSkill(until);
}

void SetUsingSkillUninterruptable(IRoleController* c, float until) {
    if (ISkillCaster* k = Caster(c)) k->SetUsingSkillUninterruptable(until);
}

bool JumpBy(IRoleController* c, float distance) {
    if (ISkillCaster* k = Caster(c)) {
        k->Jump(distance);
        return true;
    }
    return false;
}

bool TeleportBy(IRoleController* c, float distance) {
    if (ISkillCaster* k = Caster(c)) {
        k->Teleport(distance);
        return true;
    }
    return false;
}

void SetAutoMove(IRoleController* c, bool on) {
    if (ISkillCaster* k = Caster(c)) k->SetAutoMove(on);
}

} // namespace wg
