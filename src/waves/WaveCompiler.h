#pragma once
// Wave compilation: turns the chapter map (LevelMaps), the level table (Levels) and the per-level
// round table (CombatConfigs) into the ready-made spawn plans of the battles, once at boot.
//
// One WaveGroup per playable stage (a run of map entries closed by a key level), inside it one Wave
// per round of each difficulty of each map entry (Normal, then Elite when the entry's eid is set,
// then Epic when its guildInstanceId is set), inside each wave one WaveMonster per filled monster
// slot with its strength factors and drop list worked out. Every table is walked in file order and
// the result keeps that order. Wave numbers run on across groups, so every wave key is unique.
//
// Data that cannot make a playable campaign is an error and nothing is replaced:
//   "Wave compilation: chapter C entry S: level L missing in Levels"        (or CombatConfig, or both)
//   "Wave compilation: chapter C ends without a key level (entries S..T belong to no stage)"
//   "Wave compilation: chapter C entry S: duplicate stage id N"
#include <cstdint>
#include <optional>
#include <string>

#include "data/Tables.h"
#include "engine/serial/Json.h"

namespace wg {

class DataManager;

struct WaveCompilation {
    WaveTable groups;
    std::string error;   // empty when the tables compiled
    std::int32_t wavesMade = 0;
    std::int32_t monstersMade = 0;
    bool ok() const { return error.empty(); }
};

// Compiles the three tables. Pure: reads nothing else, writes nothing, logs only a warning for a
// stage id below 1 (a key entry without an Elite level).
WaveCompilation CompileWaves(const LevelMapTable& maps, const LevelTable& levels, const CombatConfigTable& rounds);

// Compiles the data manager's tables and, when they compile, replaces its Waves with the result.
// Returns the error text otherwise (Waves keeps what it had).
std::optional<std::string> LoadWaves(DataManager& data);

// Installs LoadWaves on the boot component, so the boot builds the plans after the account and
// stops on a data error. Safe to call more than once.
void InstallWaveCompiler();

// The compiled plans as JSON, for the tables tool: per group its numbers, enemy counts (and a
// recount from the monsters by difficulty, with the bosses), and the waves grouped by difficulty
// with their monsters, factors and drops.
eng::Json WavesToJson(const WaveTable& groups);

} // namespace wg
