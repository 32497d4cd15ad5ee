#pragma once
// Scoring of candidate targets: the controller picks the candidate with the highest score, the
// first of equal scores winning.
#include "data/Enums.h"
#include "engine/core/Object.h"

namespace eng {
class GameObject;
}

namespace wg {

class Role;

class ITargetSelector {
public:
    virtual ~ITargetSelector() = default;
    virtual TargetType Type() const = 0;
    // Higher is better.
    virtual float Select(const eng::GameObject& candidate) const = 0;
};

// The nearest candidate: minus its straight-line distance (x, y and depth) from the caster.
class NearestSelector final : public ITargetSelector {
public:
    eng::Ref<Role> Caster;

    TargetType Type() const override { return TargetType::Nearest; }
    float Select(const eng::GameObject& candidate) const override;
};

} // namespace wg
