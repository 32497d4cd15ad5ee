#pragma once
// A fan of delivery objects: on Init it spawns one child delivery per element (a projectile, an
// area), each from its own anchor point and with its own aim, hands each the figures it received,
// and goes back to the pool at once. The child template is named after the element object.
#include <vector>

#include "skills/Delivery.h"
#include "skills/IBullet.h"

namespace wg {

class Role;

class Swarn : public Delivery, public IBullet {
public:
    bool onTarget = false;  // aim at the skill's aim point; else the aim point counts as (0, 0)
    std::vector<eng::Ref<eng::GameObject>> elements;
    std::vector<eng::Ref<eng::GameObject>> points;
    std::vector<int> coneAngles;  // degrees by which a projectile child's aim is turned
    float offsetX = 0;            // not read
    float offsetY = 0;            // not read
    RoleSide targetSide = RoleSide::Enemy;  // not read

    void Init(InjuryType type, float damage, float speed, Role* owner, const std::string& hitPrefab,
              eng::Vec2 canHitPoint, RoleSide targetSide) override;
    void Fields(eng::FieldVisitor& v) override;
};

} // namespace wg
