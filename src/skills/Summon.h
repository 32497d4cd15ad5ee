#pragma once
// A summoner: spawns fighting units at the aim point, chosen at random from `ids`, scaled down by
// `scaleUnit` and weakened by `diminishment`, under automatic control, optionally vanishing after
// `unspawnTime` seconds. Init only records who summons and where; the template's animation calls
// SummonUnit once per unit to appear, and an UnspawnTimer (or Unspawner event) returns the object.
//
// The battle screen's enemy counter follows the units, not the summon objects: it rises by one
// for each enemy-side unit that appears and falls again for one that vanishes by its timer (kills
// lower it through the battle), so a summon that spawns none or several keeps the count true.
#include <vector>

#include "skills/IBullet.h"
#include "engine/core/Component.h"

namespace wg {

class Role;

class Summon : public eng::Component, public IBullet {
public:
    // ---- template settings
    float diminishment = 1;
    float unspawnTime = 0;
    float scaleUnit = 0.7f;
    std::vector<int> ids;

    // ---- run time
    eng::Ref<Role> owner;
    RoleSide side = RoleSide::None;
    eng::Vec3 spawnPoint;

    void Init(InjuryType type, float damage, float speed, Role* owner, const std::string& hitFX,
              eng::Vec2 canHitPoint, RoleSide targetSide) override;
    // One unit appears at the spawn point; the unit, or null when none could be made.
    Role* SummonUnit();

    void Fields(eng::FieldVisitor& v) override;
};

// The role that stands in for a unit whose model has no object in the pool: by hero type
// "KEY.968" 111, "KEY.969" 112, "KEY.970" 105, any other a random one of 105, 111, 112, 113, 26.
int SummonSubstitute(const std::string& heroType);

} // namespace wg
