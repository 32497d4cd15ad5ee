#pragma once
// Calls the skills make into parts that are built later: the camera's shake, the battle master's
// slow motion, hero records and unit list, and the battle screen's enemy counter. Those parts
// install them when they start; left empty, each call is skipped (a summoned unit's hero record
// is then built from the given numbers).
#include <functional>

#include "account/SaveData.h"

namespace wg {

class Role;
class Skill;

struct SkillHooks {
    // Shake the battle camera by an amount for a length of time (seconds).
    static inline std::function<void(float amount, float length)> cameraShake;
    // The battle master's short slow motion of a strong hit by the controlled unit.
    static inline std::function<void()> sloMo;
    // The hero record of a summoned unit (GameMaster.CreateHero).
    static inline std::function<Common::Hero(int tid, int rank, int level, int stars)> createHero;
    // A summoned unit joins the battle master's list of units.
    static inline std::function<void(Role&)> addRole;
    // The battle screen's enemy counter; unset while there is no battle screen.
    static inline std::function<void(int)> addEnemyCount;

    // A cast began (step 1 of Use ran: trigger set, cooldown started).
    static inline std::function<void(Skill&)> skillCast;
    // The hit moment came: `cancelled` when a critical hit, a control effect or death interrupted
    // the cast (the skill is then ready again at once).
    static inline std::function<void(Skill&, bool cancelled)> skillResolved;

    // Back to the state of a fresh process (tests).
    static void Reset();
};

} // namespace wg
