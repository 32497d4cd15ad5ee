#pragma once
// The battle sandbox: one hero against a chosen list of enemies on an empty field, every unit
// under automatic control, so that each skill of each role can be watched (--screenshot) and
// measured (--summary). Units come from the shipped tables and their "Units/" templates; a unit
// whose template is missing is stood in for by a plain body, after one error line.
//
// In the sandbox every skill is chosen automatically, the hero's manual ones included, and the
// units may start with full mana so that ultimates come at once.
#include <cstdint>
#include <string>
#include <vector>

#include "data/Enums.h"
#include "engine/core/Math.h"
#include "engine/serial/Json.h"

namespace eng {
class Engine;
}

namespace wg {

class Role;

struct SandboxSetup {
    int hero = 0;
    std::vector<int> enemies;
    bool fullMana = false;
    int level = 1;  // level of every unit
    // A skill name ("Ult", ...): the hero casts it whenever it can, as if the player asked for it,
    // once a live target stands within its reach (or 3 units, when that is more).
    std::string cast;
    int stage = 0;       // a stage played by the enemy spawner instead of the enemy list (StageRun.h)
    int difficulty = 1;
};

// Decodes the shipped tables at once (the sandbox skips the boot). On failure logs one error
// line naming the table and returns false.
bool LoadTablesNow();

// Loads the tables and checks that the hero's role exists; false after one error line.
bool PrepareSandbox(const SandboxSetup& setup);

// Registers the scene "Sandbox" built from `setup`; returns its scene index.
int RegisterSandboxScene(eng::Engine& engine, SandboxSetup setup);

// The parts of the sandbox scene, for benchmarks that lay out their own field: BeginSandboxField
// installs the hooks (targets, figures, removal) and the pool manager in the active scene, and
// SpawnSandboxUnit adds a unit of role `id` under automatic control (null after an error line when
// the role is unknown). SandboxUnitsFighting counts the live units on the field.
void BeginSandboxField(const SandboxSetup& setup);
Role* SpawnSandboxUnit(int id, RoleSide side, eng::Vec2 at);
std::size_t SandboxUnitsFighting();

// Per-unit figures of the sandbox run so far: damage dealt and taken, kills, skills cast (with the
// frame of each skill's first cast), health and mana at start and now, and the object pools'
// counts at start and now. An empty object when no sandbox ran.
eng::Json SandboxSummary();

} // namespace wg
