/*
 * Gives the homing target only while it is active and not about to be destroyed, and exposes the
 * offsets.
 */
#include "skills/Missle.h"

#include "engine/core/Fields.h"

namespace wg {

eng::GameObject* Missle::ActiveTarget() const {
    eng::GameObject* t = target.Get();
    return t && t->ActiveInHierarchy() && !t->IsPendingDestroy() ? t : nullptr;
}

void Missle::Fields(eng::FieldVisitor& v) {
    v.Field("offsetX", offsetX);
    v.Field("offsetY", offsetY);
}

} // namespace wg
