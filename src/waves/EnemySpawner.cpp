/*
 * Runs a battle's enemy waves, the edge arrows that point to distant units, and a debug spawner.
 * Update drives the stage through its states: a countdown, a routine that releases the monsters,
 * then repeated inspections until WaveCompleted picks the next stage or ends the battle.
 * SpawnRoutine passes planned monsters to SpawnEnemy, which wraps SpawnOnce; the debug spawner
 * calls SpawnOnce directly. The compiled wave table is shared and gets changed while playing, and
 * the battle is reached only through the static SpawnerHooks. SetStage has to come before Init,
 * which reads the stage id.
 */
#include "waves/EnemySpawner.h"

#include <algorithm>
#include <cmath>

#include "account/SaveData.h"
#include "camera/Camera2DFollow.h"
#include "combat/Role.h"
#include "data/Const.h"
#include "data/DataManager.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "runtime/Debug.h"
#include "runtime/ObjectPoolManager.h"
#include "engine/audio/Audio.h"
#include "runtime/SoundNames.h"

namespace wg {

void SpawnerHooks::Reset() {
    createHero = nullptr;
    battleUnits = nullptr;
    addUnit = nullptr;
    takeUnit = nullptr;
    controlledHero = nullptr;
    setAutoMove = nullptr;
    normalStagesCleared = nullptr;
    battleScreenExists = nullptr;
    enemyCount = nullptr;
    enemyGone = nullptr;
    setEnemyCount = nullptr;
    battleWon = nullptr;
}

namespace {

// The compiled plan, writable: a replacement model is written into it for the rest of the run.
WaveTable* MutableWaves() {
    DataManager& dm = DataManager::Instance();
    dm.Waves();  // runs the fallback when the plan was never built
    return dm._Waves.get();
}

Camera2DFollow* FollowCamera() { return eng::World::FindObjectOfType<Camera2DFollow>(); }

bool ScreenExists() { return SpawnerHooks::battleScreenExists && SpawnerHooks::battleScreenExists(); }

} // namespace

void EnemySpawner::Awake() {
    testHero = Const::testHero;
    if (spawnPoints.empty()) Debug::LogError("No spawn points referenced.");
}

// Only stores the choice. Init derives the pause from currentLevelID, and SpawnRoutine compares
// currentDifficulty as it reaches each wave.
void EnemySpawner::SetStage(std::int32_t id, std::int32_t difficulty) {
    currentLevelID = id;
    currentDifficulty = difficulty;
}

void EnemySpawner::Init() {
    const int cleared = SpawnerHooks::normalStagesCleared ? SpawnerHooks::normalStagesCleared() : 0;
    // The pause shrinks by a second for each five stages the account is ahead, from 5 down to 1.
    // With 12 cleared at stage 1, 11 / 5 gives 2 and the pause is 3 seconds; an account that is
    // not ahead gets 5.
    const int behind = std::clamp((cleared - currentLevelID) / 5, 0, 4);  // truncates toward zero
    timeBetweenWaves = static_cast<float>(5 - behind);
    waveCountdown = testHero != 0 ? 1.f : timeBetweenWaves;
    // A battle starts its clear checks afresh: a won chapter leaves them at 0.
    searchCountdown = 1;
    endWaveCountdown = kClearChecks;
    state = SpawnState::COUNTING;
}

// Stricter than the scan without a screen in EnemyIsAlive: an enemy that is dead but not yet
// removed does not count here.
bool EnemySpawner::LiveEnemyOnField() {
    for (Role* r : eng::World::FindObjectsOfType<Role>())
        if (r->Side == RoleSide::Enemy && r->IsAlive() && !r->Removed()) return true;
    return false;
}

bool EnemySpawner::EnemyIsAlive() {
    // Update lowers searchCountdown. Between inspections the answer is a plain true, which keeps
    // the stage waiting and limits the scene search to about one a second.
    if (searchCountdown > 0) return true;
    searchCountdown = 1;
    if (!ScreenExists() || !SpawnerHooks::enemyCount) {
        // Without a battle screen the field alone tells: an enemy still falling is still there.
        for (Role* r : eng::World::FindObjectsOfType<Role>())
            if (r->Side == RoleSide::Enemy && !r->Removed()) return true;
        return false;
    }
    const bool onField = LiveEnemyOnField();
    const int count = SpawnerHooks::enemyCount();
    if (count > 0 && !onField) {
        // Enemies that vanished without a kill (a timed summon, say) left the count behind;
        // the field is the truth, or the stage could never end.
        Debug::LogWarning("Enemy counter at " + std::to_string(count) + " with no enemy left; reset to 0.");
        if (SpawnerHooks::setEnemyCount) SpawnerHooks::setEnemyCount(0);
        return false;
    }
    // Units that appeared outside the plan may still stand when the count says 0.
    return count > 0 || onField;
}

// Returns true when another stage of the same chapter follows, with the countdown already set up
// for it, and false when the battle is won and the spawner has switched itself off. Stages are
// followed by id, so the next one must be currentLevelID + 1. The pause from Init is kept for the
// whole chapter.
bool EnemySpawner::WaveCompleted() {
    // The loop walks the vector itself, so a callback must not add or remove entries.
    for (auto& cb : onEndWave)
        if (cb) cb();
    if (Camera2DFollow* f = FollowCamera()) f->SetWaitingMode();
    ++stats.stagesCleared;
    eng::audio::Play(sound::kStageClear);
    const WaveTable* waves = MutableWaves();
    const WaveGroup* current = waves ? waves->get(currentLevelID) : nullptr;
    const WaveGroup* next = waves ? waves->get(currentLevelID + 1) : nullptr;
    if (current && next && next->Chapter == current->Chapter) {
        waveCountdown = timeBetweenWaves;
        endWaveCountdown = kClearChecks;
        state = SpawnState::COUNTING;
        currentLevelID += 1;
        return true;
    }
    stats.won = true;
    if (SpawnerHooks::battleWon) {
        SpawnerHooks::battleWon();
    } else if (eng::GameObject* result = ObjectPoolManager::Take("UI/Prefabs/", "UIBattleResult")) {
        if (eng::Camera* cam = eng::Camera::Main()) result->transform().SetParent(&cam->transform(), false);
    }
    gameObject().SetActive(false);
    return false;
}

void EnemySpawner::Update() {
    if (state == SpawnState::WAITING) {
        searchCountdown -= eng::Time::deltaTime();
        if (EnemyIsAlive()) return;
        // Reached only after an inspection that found nothing, so five are needed. An inspection
        // that finds an enemy does not restore the count, so the five need not be consecutive.
        endWaveCountdown -= 1;
        if (endWaveCountdown > 0) return;
        // After true the state is COUNTING and this same frame already starts on the new
        // countdown.
        if (!WaveCompleted()) return;
    }
    if (waveCountdown > 0) {
        const float before = waveCountdown;
        waveCountdown -= eng::Time::deltaTime();
        if (CountdownTicks(before, waveCountdown)) eng::audio::Play(sound::kCountdown);
        // Returns even on the frame that reaches zero, so the wave starts on the next one.
        return;
    }
    // The countdown stays at or below zero while the routine runs; this test keeps a second
    // routine from starting each frame.
    if (state != SpawnState::SPAWNING) {
        WaveTable* waves = MutableWaves();
        WaveGroup* group = waves ? waves->get(currentLevelID) : nullptr;
        if (!group) {
            // No such stage: nothing can be spawned, so the stage ends as soon as the field is clear.
            Debug::LogError("EnemySpawner: no stage " + std::to_string(currentLevelID) + " in the compiled waves");
            state = SpawnState::WAITING;
            return;
        }
        if (Camera2DFollow* f = FollowCamera()) f->SetBattleMode();
        eng::audio::Play(sound::kWaveStart);
        SpawnWave(*group);
    }
}

// The routine holds a pointer to the group across frames, so the group must outlive it. The state
// is set before the start so that Update sees SPAWNING at once.
void EnemySpawner::SpawnWave(WaveGroup& group) {
    state = SpawnState::SPAWNING;
    StartRoutine(SpawnRoutine(&group));
}

eng::Routine EnemySpawner::SpawnRoutine(WaveGroup* group) {
    state = SpawnState::SPAWNING;
    // Chapter 1 gives 0.6, chapter 4 gives 0.9, and from chapter 5 the factor is 1. Above chapter
    // 9 the field keeps its present value.
    if (group->Chapter <= 9) diminishment = std::clamp(0.1f * static_cast<float>(group->Chapter) + 0.5f, 0.1f, 1.f);
    // The monsters are addressed by wave key and position: a replacement is written into the plan.
    std::vector<std::int32_t> keys;
    for (const auto& [key, wave] : group->Waves) keys.push_back(key);
    for (std::int32_t key : keys) {
        Wave* wave = group->Waves.get(key);
        if (!wave) continue;
        const float start = eng::Time::time();
        std::vector<std::size_t> picked;
        for (std::size_t i = 0; i < wave->Monsters.size(); ++i)
            if (wave->Monsters[i].Difficulty == currentDifficulty) picked.push_back(i);
        const float pause = timeBetweenWaves;
        // An empty pick passes at once. This pause also precedes the first wave, on top of
        // Update's countdown: with timeBetweenWaves at 5, the first enemy comes after roughly 10.4
        // seconds.
        co_await eng::WaitUntil{[&picked, start, pause] { return picked.empty() || eng::Time::time() > start + pause; }};
        if (!picked.empty()) ++stats.wavesReleased;
        for (std::size_t i : picked) {
            co_await eng::WaitForSeconds{kSpawnInterval};
            // Looked up again after each wait, since the plan may have changed while the routine
            // was suspended; the index is checked for the same reason.
            wave = group->Waves.get(key);
            if (!wave || i >= wave->Monsters.size()) break;
            WaveMonster& monster = wave->Monsters[i];
            if (testHero > 0) {
                monster.ID = testHero;
                // The scales go on a copy, while the test id above is written into the plan
                // itself. If the first spawn replaces the id, the second uses the replacement.
                WaveMonster big = monster;
                big.Scale = 1.5f;
                SpawnEnemy(big);
                big.Scale = 2.5f;
                SpawnEnemy(big);
                co_return;  // the state stays SPAWNING
            }
            SpawnEnemy(monster);
        }
    }
    state = SpawnState::WAITING;
}

// Going from 3.01 to 2.99 the display turns from 4 to 3 and ticks; from 0.01 to -0.01 it turns
// from 1 to 0 and does not. One long frame from 3.5 to 0.5 gives a single tick.
bool EnemySpawner::CountdownTicks(float before, float after) {
    // The screen shows the whole seconds left plus one: a tick as it turns 3, 2 and 1.
    const int shownBefore = static_cast<int>(std::floor(before)) + 1;
    const int shownAfter = static_cast<int>(std::floor(after)) + 1;
    return shownAfter < shownBefore && shownAfter >= 1 && shownAfter <= 3;
}

// The result runs from 0 to 5, so Const::readyModels needs at least six entries. An unlisted type
// takes randomIndex as it is.
int EnemySpawner::SubstituteIndex(const std::string& heroType, bool boss, int randomIndex) {
    if (heroType == "KEY.968") return boss ? 3 : 1;
    if (heroType == "KEY.969") return boss ? 5 : 2;
    if (heroType == "KEY.970") return boss ? 4 : 0;
    return randomIndex;
}

// The factor never exceeds 1. With diminishment 0.7, difficulty 1 gives 0.7, while difficulty 2
// would reach 1.1 and stays at 1.
float EnemySpawner::HealthScale(int difficulty) const {
    if (difficulty == 1) return diminishment < 1 ? diminishment : 1.f;
    if (difficulty == 2) return diminishment + 0.4f < 1 ? diminishment + 0.4f : 1.f;
    return 1.f;
}

eng::Vec3 EnemySpawner::SpawnPosition() {
    std::vector<eng::GameObject*> points;
    // References that no longer resolve are dropped, so a list of dead points counts as empty.
    for (auto& p : spawnPoints)
        if (eng::GameObject* o = p.Get()) points.push_back(o);
    if (points.empty()) {
        if (!warnedNoSpawnPoints_) {
            Debug::LogWarning("No spawn points: enemies appear at the spawner's position.");
            warnedNoSpawnPoints_ = true;
        }
        return transform().Position();
    }
    // The upper bound is exclusive, which keeps the index inside the list.
    return points[static_cast<std::size_t>(eng::Random::Range(0, static_cast<int>(points.size())))]->transform().Position();
}

// The way in for planned monsters: a failure is counted as skipped and, when a battle screen
// exists, reported through enemyGone. Debug spawns bypass this and leave the screen's counter
// alone.
eng::GameObject* EnemySpawner::SpawnEnemy(WaveMonster& monster) {
    eng::GameObject* unit = SpawnOnce(monster, true);
    if (!unit) {
        ++stats.skipped;
        if (SpawnerHooks::enemyGone && ScreenExists()) SpawnerHooks::enemyGone();
    }
    return unit;
}

// Takes a unit, sets it up and enters it in the battle. An unknown id returns nullptr at once; a
// missing template, or one without a Role, leads to one retry with a replacement id. The id is
// written through the reference, so a planned monster keeps it in the plan. With planned false the
// unit stands at the origin, without side figures or health scaling.
eng::GameObject* EnemySpawner::SpawnOnce(WaveMonster& monster, bool mayReplace, bool planned) {
    const RoleTable& roles = DataManager::Instance().Roles();
    const RoleData* record = roles.get(monster.ID);
    eng::GameObject* obj = !record                  ? nullptr
                           : SpawnerHooks::takeUnit ? SpawnerHooks::takeUnit(*record)
                                                    : ObjectPoolManager::TakeRole("Units/", record->Model);
    Role* role = obj ? obj->GetComponentInChildren<Role>(true) : nullptr;
    if (obj && !role) {
        Debug::LogError("Units/" + record->Model + " has no unit component");
        // The object goes back to the pool before the pointer is cleared, and the case then counts
        // as a missing template.
        ObjectPoolManager::UnspawnRole(obj);
        obj = nullptr;
    }
    if (!record) {
        // An id the role table does not know is a fault in the stage's data, not a missing
        // template: nothing stands in for it.
        Debug::LogError("EnemySpawner: role " + std::to_string(monster.ID) + " is not in the role table; the enemy is skipped");
        return nullptr;
    }
    if (!obj) {
        const int random = eng::Random::Range(0, 5);
        if (!mayReplace) {
            Debug::LogError("EnemySpawner: replacement role " + std::to_string(monster.ID) +
                            " cannot be spawned either; the enemy is skipped");
            return nullptr;
        }
        const int index = SubstituteIndex(record->HeroType, monster.isBoss, random);
        const int was = monster.ID;
        monster.ID = Const::readyModels[static_cast<std::size_t>(index)];
        ++stats.substitutions;
        Debug::LogWarning("EnemySpawner: role " + std::to_string(was) + " has no unit template \"Units/" + record->Model +
                          "\"; replaced by " + std::to_string(monster.ID));
        // Passing false for mayReplace ends the recursion after one replacement.
        return SpawnOnce(monster, false, planned);
    }

    const eng::Vec3 at = planned ? SpawnPosition() : eng::Vec3{};
    obj->transform().SetPosition(at);
    if (planned) {
        const float side = at.x - transform().Position().x;
        // The comparisons add 0 or 1. A point exactly level with the spawner counts for neither
        // side.
        stats.fromLeft += side < 0;
        stats.fromRight += side > 0;
    }

    const RoleConfig config = RoleConfig::ForMonster(monster);
    Common::Hero hero = SpawnerHooks::createHero
                            ? SpawnerHooks::createHero(monster.ID, 1, monster.Level, monster.Stars)
                            : Common::Hero{.tid = monster.ID, .rank = 1, .level = monster.Level, .stars = monster.Stars};
    role->Init(hero, *record, RoleSide::Enemy, config, monster.Difficulty);
    // Added to the MP that Init left, so it must come after Init.
    role->SetMP(role->MP() + static_cast<float>(monster.MP));

    const float scale = planned ? HealthScale(monster.Difficulty) : 1.f;
    if (scale != 1.f) {
        // The attribute and the role's own HP take the same factor: at 0.6, 1000 in each becomes
        // 600.
        role->Attributes.SetHP(role->Attributes.HP() * scale);
        role->SetHP(role->HP() * scale);
    }
    role->rewards = monster.Rewards;
    if (SpawnerHooks::setAutoMove) SpawnerHooks::setAutoMove(*role, true);
    for (auto& skill : role->skills) skill->autoUse = true;

    // Debug spawns are listed and counted here too.
    spawned.emplace_back(obj);
    if (SpawnerHooks::addUnit) SpawnerHooks::addUnit(*role);
    ++stats.enemiesSpawned;
    return obj;
}

// The state, testHero and stats are not visited; Init sets the first and Awake the second.
void EnemySpawner::Fields(eng::FieldVisitor& v) {
    v.Field("currentLevelID", currentLevelID);
    v.Field("currentDifficulty", currentDifficulty);
    v.ObjectRefs("spawnPoints", spawnPoints);
    v.Field("timeBetweenWaves", timeBetweenWaves);
    v.Field("waveCountdown", waveCountdown);
    v.Field("searchCountdown", searchCountdown);
    v.Field("endWaveCountdown", endWaveCountdown);
    v.Field("diminishment", diminishment);
}

// ---- warner

void EnemyWarner::Start() {
    // References that are already set win over the lookup by name.
    if (!leftWarner.Get()) leftWarner = eng::World::Find("LeftWarner");
    if (!rightWarner.Get()) rightWarner = eng::World::Find("RightWarner");
}

void EnemyWarner::Update() {
    const float now = eng::Time::time();
    // At warnRate 2 a check follows more than 0.5 seconds after the last. The arrows keep their
    // state between checks.
    if (!(now > lastWarnTime + 1.f / warnRate)) return;
    lastWarnTime = now;
    bool left = false, right = false;
    eng::GameObject* hero = SpawnerHooks::controlledHero ? SpawnerHooks::controlledHero() : nullptr;
    if (hero) {
        const float hx = hero->transform().Position().x;
        // The distance is hero minus unit, so a positive value means the unit is to the left: hero
        // at 0, unit at -9 gives 9 and lights the left arrow. Exactly 8.5 lights nothing. The
        // unit's side in battle is not tested.
        auto look = [&](eng::GameObject* unit) {
            if (!unit || !unit->ActiveInHierarchy()) return;
            const float d = hx - unit->transform().Position().x;
            left = left || d > kWarnDistance;
            right = right || d < -kWarnDistance;
        };
        // A hook that returns null falls back to the scene search, just like an unset one.
        if (const auto* units = SpawnerHooks::battleUnits ? SpawnerHooks::battleUnits() : nullptr) {
            for (auto& u : *units) look(u.Get());
        } else {
            for (Role* r : eng::World::FindObjectsOfType<Role>()) look(&r->gameObject());
        }
    }
    // Compares with the previous check, so it must run before litLeft_ and litRight_ are updated.
    // An arrow that stays lit makes no further sound.
    if ((left && !litLeft_) || (right && !litRight_)) eng::audio::Play(sound::kEdgeWarning);
    litLeft_ = left;
    litRight_ = right;
    leftLit += left;
    rightLit += right;
    if ((left || right) && firstLitFrame == 0) firstLitFrame = eng::Time::frameCount();
    if (eng::GameObject* l = leftWarner.Get()) l->SetActive(left);
    if (eng::GameObject* r = rightWarner.Get()) r->SetActive(right);
}

// The arrows live on a canvas of their own that stays up between battles.
void EnemyWarner::OnDisable() {
    if (eng::GameObject* l = leftWarner.Get()) l->SetActive(false);
    if (eng::GameObject* r = rightWarner.Get()) r->SetActive(false);
}

void EnemyWarner::Fields(eng::FieldVisitor& v) {
    v.Field("leftWarner", leftWarner);
    v.Field("rightWarner", rightWarner);
    v.Field("warnRate", warnRate);
}

// ---- debug spawner

eng::GameObject* UISpawnEnemy::DoSpawn() {
    EnemySpawner* s = spawner.Get();
    if (!s) s = eng::World::FindObjectOfType<EnemySpawner>();
    if (!s) {
        Debug::LogError("UISpawnEnemy: no enemy spawner in the scene");
        return nullptr;
    }
    // Keeps the spawner that was found, so later calls need no search.
    spawner = s;
    s->gameObject().SetActive(false);  // the wave display
    WaveMonster m;
    m.ID = id;
    m.Level = level;
    m.Stars = stars;
    m.Difficulty = 1;
    m.Scale = scale;
    m.HPFactor = m.DmgPerSecFactor = 1;
    m.MoneyReward = 1;
    // The monster is a local, so a replacement id is not written into the wave plan.
    return s->SpawnOnce(m, true, false);
}

void UISpawnEnemy::Fields(eng::FieldVisitor& v) {
    v.Field("id", id);
    v.Field("level", level);
    v.Field("stars", stars);
    v.Field("scale", scale);
    v.Field("spawner", spawner);
}

void RegisterWaveComponents() {
    using eng::ComponentRegistry;
    ComponentRegistry::Register<EnemySpawner>("EnemySpawner");
    ComponentRegistry::Register<EnemyWarner>("EnemyWarner");
    ComponentRegistry::Register<UISpawnEnemy>("UISpawnEnemy");
    // The callable method discards the spawned object; code that needs it calls DoSpawn directly.
    ComponentRegistry::Method<UISpawnEnemy>("UISpawnEnemy", "DoSpawn", [](UISpawnEnemy& c, const eng::MethodArg&) { c.DoSpawn(); });
}

} // namespace wg
