/*
 * Ranks candidates by negated distance: one 2 units away scores -2 and beats one 5 units away at
 * -5.
 */
#include "combat/TargetSelector.h"

#include <limits>

#include "combat/Role.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace wg {

float NearestSelector::Select(const eng::GameObject& candidate) const {
    const Role* caster = Caster.Get();
    // Scores below every finite distance.
    if (!caster) return -std::numeric_limits<float>::infinity();
    return -eng::Vec3::Distance(candidate.transform().Position(), caster->transform().Position());
}

} // namespace wg
