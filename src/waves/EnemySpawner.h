#pragma once
// EnemySpawner: plays a stage. It takes the compiled WaveGroup of the chosen stage, releases its
// waves over time at its spawn points, inspects the field once a second for remaining enemies,
// moves on to the next stage of the same chapter, and declares the battle won when the chapter
// has no further stage.
//
//   COUNTING  waveCountdown runs down (timeBetweenWaves after Init or a cleared stage)
//   SPAWNING  the spawn routine walks the group's waves in order: for each wave, a pause of
//             timeBetweenWaves (none when the wave has no monster of the chosen difficulty),
//             then its monsters 0.4385965 s apart
//   WAITING   all released; five inspections that find no enemy clear the stage
//
// A monster whose role record or unit template is missing is replaced once by one of
// Const::readyModels (by its role's hero type, a boss taking the stronger pick); the replacement is
// written into the compiled plan. When the replacement cannot be made either, the monster is
// skipped with an error and counted as defeated, so the stage can still end. Without spawn
// points enemies appear at the spawner's own position (one warning).
//
// What the spawner needs from the battle (the battle master, the battle screen, the unit
// controller) comes through SpawnerHooks; each unset hook has a stand-in noted beside it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "account/SaveData.h"
#include "data/Enums.h"
#include "data/LevelTables.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace eng {
class GameObject;
}

namespace wg {

class Role;
struct RoleConfig;
struct RoleData;

struct SpawnerHooks {
    // The battle master's record factory for a unit. Unset: a plain record with those four values.
    static inline std::function<Common::Hero(int tid, int rank, int level, int stars)> createHero;
    // The battle master's list of units in battle (the warner looks at it). Unset: every unit
    // in the scene.
    static inline std::function<const std::vector<eng::Ref<eng::GameObject>>*()> battleUnits;
    // A spawned enemy joins the battle master's list of units. Unset: nothing beyond the
    // spawner's own list (EnemySpawner::spawned).
    static inline std::function<void(Role&)> addUnit;
    // Takes the unit object of a role from its pool. Unset: the pool's "Units/" + Model. A null
    // answer means the model is missing (and a replacement is tried).
    static inline std::function<eng::GameObject*(const RoleData&)> takeUnit;
    // The unit the player controls (the warner measures from it). Unset: none.
    static inline std::function<eng::GameObject*()> controlledHero;
    // Sets automatic control on a unit's controller. Unset: nothing (units without a controller).
    static inline std::function<void(Role&, bool)> setAutoMove;
    // Cleared Normal stages of the account (length of its Normal star list). Unset: 0.
    static inline std::function<int()> normalStagesCleared;
    // The battle screen's enemy counter: whether the screen exists, its count, and counting a
    // planned enemy as defeated (as a kill would, including the unlock at 0). Unset: no screen;
    // the field is inspected by looking for live enemy units.
    static inline std::function<bool()> battleScreenExists;
    static inline std::function<int()> enemyCount;
    static inline std::function<void()> enemyGone;
    // Sets the counter when it has drifted from the field (no live enemy while it is above 0).
    static inline std::function<void(int)> setEnemyCount;
    // The chapter is finished: hide the battle screen and show the result screen as won.
    // Unset: the pooled "UIBattleResult" is taken and put under the main camera.
    static inline std::function<void()> battleWon;

    static void Reset();
};

class EnemySpawner : public eng::Component {
public:
    enum class SpawnState : std::int32_t { SPAWNING = 0, WAITING = 1, COUNTING = 2 };
    using EndWaveCallback = std::function<void()>;

    static constexpr float kSpawnInterval = 0.4385965f;  // between two monsters of a wave
    static constexpr int kClearChecks = 5;

    std::int32_t currentLevelID = 1;
    std::int32_t currentDifficulty = 1;
    std::vector<eng::Ref<eng::GameObject>> spawnPoints;
    float timeBetweenWaves = 10;
    float waveCountdown = 0;
    float searchCountdown = 1;
    float endWaveCountdown = kClearChecks;
    SpawnState state = SpawnState::COUNTING;
    std::vector<EndWaveCallback> onEndWave;
    float diminishment = 1;
    // The test setting (Const::testHero): a role spawned twice, large, instead of the stage.
    std::int32_t testHero = 0;

    // Every unit this spawner made, in order.
    std::vector<eng::Ref<eng::GameObject>> spawned;

    // Figures of this run of the spawner (for summaries and tests).
    struct Stats {
        int wavesReleased = 0;   // waves with at least one monster of the difficulty
        int enemiesSpawned = 0;
        int fromLeft = 0, fromRight = 0;  // by the spawn point's side of the spawner
        int substitutions = 0;
        int skipped = 0;
        int stagesCleared = 0;
        bool won = false;
    };
    Stats stats;

    float WaveCountdown() const { return waveCountdown; }
    SpawnState State() const { return state; }

    void SetStage(std::int32_t id, std::int32_t difficulty);
    void Init();
    bool EnemyIsAlive();
    bool WaveCompleted();
    void SpawnWave(WaveGroup& group);
    // Spawns one monster now; the unit's object, or nullptr when it was skipped.
    eng::GameObject* SpawnEnemy(WaveMonster& monster);
    // Index into Const::readyModels for a missing model of a role of `heroType`.
    static int SubstituteIndex(const std::string& heroType, bool boss, int randomIndex);
    // True when the wave countdown going from `before` to `after` seconds passes a tick of the
    // last three seconds.
    static bool CountdownTicks(float before, float after);
    // The HP factor of a spawned enemy of `difficulty` (1 when unchanged).
    float HealthScale(int difficulty) const;

    void Awake() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    eng::Routine SpawnRoutine(WaveGroup* group);
    friend class UISpawnEnemy;
    eng::GameObject* SpawnOnce(WaveMonster& monster, bool mayReplace, bool planned = true);
    eng::Vec3 SpawnPosition();
    bool LiveEnemyOnField();

    bool warnedNoSpawnPoints_ = false;
};

// Lights an arrow at the left or right screen edge while some unit of the battle is more than
// 8.5 world units to that side of the controlled hero; checked warnRate times a second. Both go
// out when the warner is switched off with the wave display (the battle is over).
class EnemyWarner : public eng::Component {
public:
    static constexpr float kWarnDistance = 8.5f;

    eng::Ref<eng::GameObject> leftWarner;   // found by the name "LeftWarner" when unset
    eng::Ref<eng::GameObject> rightWarner;  // "RightWarner"
    float warnRate = 1;
    float lastWarnTime = 0;

    // Checks that lit each arrow, and the frame of the first lit check (0: none yet).
    int leftLit = 0, rightLit = 0;
    std::uint64_t firstLitFrame = 0;

private:
    bool litLeft_ = false, litRight_ = false;  // the last check's arrows: a warning sounds as one lights

public:

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void Fields(eng::FieldVisitor& v) override;
};

// Debug spawner: DoSpawn hides the wave display and spawns one Normal monster of role `id` with
// these numbers, factors 1, money 1 and no drops, at the world origin, without health scaling.
class UISpawnEnemy : public eng::Component {
public:
    std::int32_t id = 105;
    std::int32_t level = 1;
    std::int32_t stars = 1;
    float scale = 1;
    eng::Ref<EnemySpawner> spawner;  // the wave display's spawner; found in the scene when unset

    eng::GameObject* DoSpawn();
    void Fields(eng::FieldVisitor& v) override;
};

// Registers EnemySpawner, EnemyWarner and UISpawnEnemy.
void RegisterWaveComponents();

} // namespace wg
