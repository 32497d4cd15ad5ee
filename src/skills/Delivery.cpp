/*
 * Ties each delivery to the pooled object it hands back, and hands it back at most once per use.
 * BeginUse opens a use by clearing the flag and raising the counter; ReturnRoot and
 * ReturnRootAfter both set the flag, so the first call wins and later ones do nothing. The two
 * list helpers pass enum and integer lists through the field visitor as floats.
 */
#include "skills/Delivery.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "runtime/ObjectPoolManager.h"

namespace wg {

void Delivery::Awake() {
    // Templates are built whole before any Awake runs, and the pool instantiates them without a
    // parent: the top of the tree now is the pooled object.
    eng::Transform* t = &transform();
    while (t->Parent()) t = t->Parent();
    root_ = eng::Ref<eng::GameObject>(&t->gameObject());
}

eng::GameObject* Delivery::Root() const {
    eng::GameObject* r = root_.Get();
    return r ? r : &gameObject();
}

void Delivery::BeginUse() {
    returning_ = false;
    ++use_;
}

void Delivery::ReturnRoot() {
    if (returning_) return;
    returning_ = true;
    ObjectPoolManager::Unspawn(Root());
}

void Delivery::ReturnRootAfter(float seconds) {
    if (returning_) return;
    // An inactive object cannot carry the wait, so it goes back at once.
    if (!gameObject().ActiveInHierarchy()) {
        ReturnRoot();
        return;
    }
    returning_ = true;
    StartRoutine(ReturnLater(seconds, use_));
}

eng::Routine Delivery::ReturnLater(float seconds, std::uint32_t use) {
    co_await eng::WaitForSeconds{seconds};
    // BeginUse may have run during the wait: a return scheduled in use 3 must not end use 4.
    if (use != use_) co_return;
    ObjectPoolManager::Unspawn(Root());
}

void EffectsField(eng::FieldVisitor& v, const char* name, std::vector<SkillsEffects>& effects) {
    std::vector<float> raw;
    raw.reserve(effects.size());
    for (SkillsEffects e : effects) raw.push_back(static_cast<float>(e));
    v.Field(name, raw);
    effects.clear();
    // Rounded, not cut, so 2.9999 becomes 3.
    for (float f : raw) effects.push_back(static_cast<SkillsEffects>(static_cast<int>(std::lround(f))));
}

void IntsField(eng::FieldVisitor& v, const char* name, std::vector<int>& values) {
    std::vector<float> raw(values.begin(), values.end());
    v.Field(name, raw);
    values.clear();
    for (float f : raw) values.push_back(static_cast<int>(std::lround(f)));
}

} // namespace wg
