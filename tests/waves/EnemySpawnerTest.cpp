// The enemy spawner on hand-made stages with a minimal enemy (a unit template holding only its
// unit component): pauses and release times, difficulty filtering, health scaling, the stage
// sequence of a chapter and the win, replacement of missing models (once, then skip), spawn
// points (and none), the enemy counter against the field; and the edge warner.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "camera/Camera2DFollow.h"
#include "combat/Role.h"
#include "data/Const.h"
#include "data/DataManager.h"
#include "engine/assets/Resources.h"
#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "runtime/ObjectPoolManager.h"
#include "runtime/Singleton.h"
#include "waves/EnemySpawner.h"

using namespace wg;
using Spawn = EnemySpawner::SpawnState;

namespace {

// One frame at 60 per second, so Frames(60) is about one second of game time.
constexpr float kDt = 1.f / 60;
// Base health of each test role. The scaling tests compare ratios, so its exact size drops out.
constexpr float kHP = 1000;

// All factors are 1, so a difference in health between two units of the same role comes from the
// spawner's scaling and not from the plan. The single gold reward is what the release test counts
// on the spawned unit.
WaveMonster Monster(int id, int difficulty, bool boss = false) {
    WaveMonster m;
    m.ID = id;
    m.Level = 1;
    m.Stars = 1;
    m.Difficulty = difficulty;
    m.isBoss = boss;
    m.Scale = 1;
    m.HPFactor = 1;
    m.DmgPerSecFactor = 1;
    m.MoneyReward = 4;
    m.Rewards = {Common::Reward{Common::REWARD_TYPE::REWARD_TYPE_GOLD, 0, 4}};
    return m;
}

// Fixture with a small world of its own: a resource folder with one template, a role table and a
// spawner object between two spawn points. A test usually calls Plan, then MakeSpawner, sets its
// hooks, calls Start and runs frames until the spawner reaches the state it wants to check.
class SpawnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedResources_ = eng::Application::ResourcesPath();
        std::string root = wgtest::TempDir("spawner-resources");
        std::filesystem::create_directories(root + "/Units");
        // The unnamed stream closes at the end of this statement, so the template is completely on
        // disk before anything loads it.
        std::ofstream(root + "/Units/Grunt.prefab")
            << R"({"name": "Grunt", "components": [{"type": "Role", "showFloatingBar": false}]})";
        eng::Application::SetResourcesPath(root);
        // Cleared whenever the resource path changes, here and in TearDown, so that no template
        // from the other folder is served from the cache.
        eng::Resources::ClearCache();
        ObjectPoolManager::Init();
        SpawnerHooks::Reset();
        // Starts with a new DataManager, so neither roles nor a plan that an earlier test changed
        // remain.
        Singleton<DataManager>::DestorySingleton();

        RoleTable roles;
        // The model decides whether a monster can be built: "Grunt" has a template on disk, "Lost"
        // and "Gone" have none. The hero type decides which replacement a missing model gets.
        auto role = [&](int id, const std::string& model, const std::string& heroType) {
            RoleData r;
            r.ID = id;
            r.Model = model;
            r.HeroType = heroType;
            r.GameDataArray<float>::Set(RoleAttribute::HP, kHP);
            roles[id] = r;
        };
        role(105, "Grunt", "KEY.968");    // readyModels[0]
        role(111, "Grunt", "KEY.968");    // [1]
        role(112, "Grunt", "KEY.969");    // [2]
        role(113, "Grunt", "KEY.970");    // [3]
        role(26, "Grunt", "KEY.970");     // [4]
        role(100024, "Lost", "KEY.969");  // [5]: a replacement whose template is missing too
        role(900, "Gone", "KEY.969");
        role(901, "Gone", "KEY.968");
        DataManager::Instance().SetRoles(std::move(roles));

        // Collects warnings and errors in separate lists for the tests to read. The sink captures
        // the fixture, so TearDown has to put the previous one back before the fixture is gone.
        prevSink_ = eng::Console::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Warning) warnings.emplace_back(line);
            if (level == eng::LogLevel::Error) errors.emplace_back(line);
        });
        // A fixed seed makes the random draws, such as the side an enemy appears on, the same in
        // each run.
        eng::Random::InitState(7);

        spawnerObj = engine.Create("UIWave");
        left = engine.Create("SpawnLeft");
        right = engine.Create("SpawnRight");
        // The points differ from each other and from the spawner at (0, 3, 0), so a unit's
        // position alone tells where it was spawned.
        left->transform().SetPosition({-12, -1, -1});
        right->transform().SetPosition({12, -0.5f, -0.5f});
        spawnerObj->transform().SetPosition({0, 3, 0});
    }
    void TearDown() override {
        eng::Console::SetSink(prevSink_);
        SpawnerHooks::Reset();
        ObjectPoolManager::ClearRolePool(true);
        Singleton<DataManager>::DestorySingleton();
        eng::Application::SetResourcesPath(savedResources_);
        eng::Resources::ClearCache();
    }

    // Stages (id -> chapter and waves) become the compiled plan.
    void Plan(std::vector<WaveGroup> groups) {
        // Replaces the whole table, so a test can plan a new battle with the same stage id. Of two
        // groups with one id, the later one stays.
        auto table = std::make_unique<WaveTable>();
        for (auto& g : groups) (*table)[g.ID] = std::move(g);
        DataManager::Instance()._Waves = std::move(table);
    }
    // Builds a stage whose waves are numbered upwards from firstKey: two waves with firstKey 5 get
    // the keys 5 and 6. The stage number is the id itself.
    static WaveGroup Group(int id, int chapter, std::vector<std::vector<WaveMonster>> waves, int firstKey = 1) {
        WaveGroup g;
        g.ID = id;
        g.Chapter = chapter;
        g.Stage = id;
        int key = firstKey;
        for (auto& monsters : waves) {
            Wave w;
            w.Chapter = chapter;
            w.Monsters = std::move(monsters);
            g.Waves[key++] = std::move(w);
        }
        return g;
    }
    // Refers to the monster in the live plan, so that a test sees what the spawner wrote into it
    // during the battle. A wrong key or index throws.
    WaveMonster& PlannedMonster(int group, int wave, int index) {
        return DataManager::Instance()._Waves->at(group).Waves.at(wave).Monsters.at(index);
    }

    EnemySpawner* MakeSpawner(bool withPoints = true) {
        // The scene sets the points before the component is created.
        auto* s = new EnemySpawner;
        // Without points the spawner logs an error as it is added, which the test without spawn
        // points expects.
        if (withPoints) s->spawnPoints = {left, right};
        // The object takes ownership of the component; the pointer kept here does not own it.
        spawner = static_cast<EnemySpawner*>(spawnerObj->AddComponent(std::unique_ptr<eng::Component>(s), eng::CallbacksOf<EnemySpawner>()));
        return spawner;
    }
    // The stage is chosen first, since Init sets up the countdown for it. The pause is settled
    // when this returns, so a hook such as normalStagesCleared has to be set before the call.
    void Start(int id, int difficulty) {
        spawner->SetStage(id, difficulty);
        spawner->Init();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }
    // Runs frames until `done` holds; false after `maxSeconds` of game time.
    template <class F>
    bool RunUntil(F done, float maxSeconds = 60) {
        // Checks before each frame, so a condition that already holds costs no frame. 60 seconds
        // are about 3600 frames, and the return below looks once more after the last one.
        for (int i = 0; i < static_cast<int>(maxSeconds / kDt); ++i) {
            if (done()) return true;
            engine.Frame(kDt);
        }
        return done();
    }
    // Units whose objects no longer exist are left out.
    std::vector<Role*> Units() {
        std::vector<Role*> out;
        for (auto& r : spawner->spawned)
            if (auto* o = r.Get()) out.push_back(o->GetComponent<Role>());
        return out;
    }
    // Both halves of a defeat at once: health at zero and the object back in its pool. Units()
    // returns its own list, so returning objects to the pool does not disturb the loop.
    void KillAll() {
        for (Role* r : Units()) {
            r->SetHP(0);
            ObjectPoolManager::UnspawnRole(&r->gameObject());
        }
    }

    eng::Engine engine;
    eng::GameObject* spawnerObj = nullptr;
    eng::GameObject* left = nullptr;
    eng::GameObject* right = nullptr;
    EnemySpawner* spawner = nullptr;
    std::vector<std::string> warnings, errors;

private:
    std::string savedResources_;
    eng::Console::Sink prevSink_;
};

} // namespace

TEST_F(SpawnerTest, PauseShrinksWithStagesBehindTheProgress) {
    struct Case {
        int cleared, stage;
        float pause;
    };
    // The cases fit one second less for every five stages that the stage lies behind the progress,
    // but not below one second: 11 cleared at stage 1 is 10 behind, so 5 - 2 = 3. 90 cleared stays
    // at 1, and a stage ahead of the progress keeps the full 5.
    const Case cases[] = {{0, 1, 5}, {6, 1, 4}, {10, 6, 5}, {11, 1, 3}, {21, 1, 1}, {90, 1, 1}, {3, 8, 5}};
    MakeSpawner();
    for (const Case& c : cases) {
        SpawnerHooks::normalStagesCleared = [&] { return c.cleared; };
        Start(c.stage, 1);
        EXPECT_FLOAT_EQ(spawner->timeBetweenWaves, c.pause) << c.cleared << " cleared, stage " << c.stage;
        // The first countdown starts at the full pause; no frame has run yet.
        EXPECT_FLOAT_EQ(spawner->WaveCountdown(), c.pause);
        EXPECT_EQ(spawner->State(), Spawn::COUNTING);
    }
}

TEST_F(SpawnerTest, ReleasesAWaveAfterItsPauseOneIntervalApartAndSkipsOtherDifficulties) {
    // Of the four monsters in the first wave three are Normal, and the second wave has none, so a
    // Normal battle must release three units from one wave.
    Plan({Group(1, 2, {{Monster(105, 1), Monster(111, 1), Monster(105, 2), Monster(112, 1)}, {Monster(105, 2)}})});
    MakeSpawner();
    Start(1, 1);  // pause 5 s
    std::vector<float> times;
    int seen = 0;
    // Runs in each frame and notes the time for each newly counted enemy. The inner loop would
    // also record two that appeared in the same frame.
    engine.AddPhaseHook(eng::Phase::Render, [&] {
        for (; seen < spawner->stats.enemiesSpawned; ++seen) times.push_back(eng::Time::time());
    });
    ASSERT_TRUE(RunUntil([&] { return spawner->State() == Spawn::WAITING; }, 20));
    ASSERT_EQ(times.size(), 3u) << "only the Normal monsters";
    // Countdown 5 s, the wave's pause 5 s, then one interval before each monster.
    EXPECT_NEAR(times[0], 10 + EnemySpawner::kSpawnInterval, 3 * kDt);
    // An enemy can appear only on a frame, so the distance may be off by about one frame.
    EXPECT_NEAR(times[1] - times[0], EnemySpawner::kSpawnInterval, 1.5f * kDt);
    EXPECT_NEAR(times[2] - times[1], EnemySpawner::kSpawnInterval, 1.5f * kDt);
    // The Elite-only wave passes without a pause.
    EXPECT_LT(eng::Time::time() - times[2], 0.2f);
    // A wave with nothing for the chosen difficulty does not count as released.
    EXPECT_EQ(spawner->stats.wavesReleased, 1);
    for (Role* r : Units()) {
        EXPECT_EQ(r->Side, RoleSide::Enemy);
        EXPECT_EQ(r->gameObject().Tag(), "Enemy");
        EXPECT_EQ(r->rewards.size(), 1u);
        EXPECT_EQ(r->Difficulty, 1);
    }
}

TEST_F(SpawnerTest, NoMonsterOfTheDifficultyGoesToWaitingAfterOneFramePerWave) {
    // Two waves of other difficulties and one empty wave: all three have nothing to release and
    // take the same path.
    Plan({Group(1, 1, {{Monster(105, 2)}, {Monster(105, 3)}, {}})});
    MakeSpawner();
    Start(1, 1);
    // Skips the five-second countdown, so that the frames can be counted exactly.
    spawner->waveCountdown = 0;
    Frames(1);  // the countdown is over: the routine starts
    EXPECT_EQ(spawner->State(), Spawn::SPAWNING);
    Frames(2);
    EXPECT_EQ(spawner->State(), Spawn::SPAWNING);
    // The fourth frame: one started the routine and each of the three waves took one.
    Frames(1);
    EXPECT_EQ(spawner->State(), Spawn::WAITING);
    EXPECT_EQ(spawner->stats.enemiesSpawned, 0);
}

TEST_F(SpawnerTest, HealthScalesByChapterAndDifficulty) {
    struct Case {
        int chapter, difficulty;
        float factor;
    };
    // A Normal enemy gets 0.1 * chapter + 0.5, at most 1: chapter 2 gives 0.7, chapter 5 exactly
    // 1, and chapter 9 would give 1.4 and is capped. Elite and Epic stay at 1 in any case listed.
    const Case cases[] = {{1, 1, 0.6f}, {1, 2, 1}, {1, 3, 1}, {2, 1, 0.7f}, {4, 1, 0.9f}, {4, 2, 1}, {5, 1, 1}, {9, 1, 1}};
    MakeSpawner();
    for (const Case& c : cases) {
        Plan({Group(1, c.chapter, {{Monster(105, c.difficulty)}})});
        SpawnerHooks::normalStagesCleared = [] { return 0; };
        Start(1, c.difficulty);
        const int before = spawner->stats.enemiesSpawned;
        // The countdown and the wave's own pause take 5 s each when no stage is cleared, so the
        // first enemy appears shortly after 10 s.
        ASSERT_TRUE(RunUntil([&] { return spawner->stats.enemiesSpawned > before; }, 15));
        EXPECT_NEAR(spawner->diminishment, std::min(1.f, 0.1f * c.chapter + 0.5f), 1e-6);
        Role* unit = spawner->spawned.back().Get()->GetComponent<Role>();
        // Reference: the same unit set up without scaling (Epic never scales).
        WaveMonster plain = Monster(105, 3);
        EnemySpawner* s = spawner;
        // Spawner and monster are both at difficulty 3, so neither can bring scaling into the
        // reference unit.
        s->currentDifficulty = 3;
        eng::GameObject* refObj = s->SpawnEnemy(plain);
        ASSERT_NE(refObj, nullptr);
        Role* ref = refObj->GetComponent<Role>();
        ASSERT_GT(ref->HP(), 0);
        // The ratio removes the base health. Current health and the health attribute are checked
        // separately, since a unit with only one of them scaled would not start at full health.
        EXPECT_NEAR(unit->HP() / ref->HP(), c.factor, 1e-5) << "chapter " << c.chapter << " difficulty " << c.difficulty;
        EXPECT_NEAR(unit->Attributes.HP() / ref->Attributes.HP(), c.factor, 1e-5);
        // Stops the running battle, so it cannot release anything into the next case.
        spawner->StopAllRoutines();
    }
    // Chapter 10 and above leave the factor of the last battle: after a chapter-2 battle, 0.7.
    for (int chapter : {2, 12}) {
        Plan({Group(1, chapter, {{Monster(105, 1)}})});
        Start(1, 1);
        ASSERT_TRUE(RunUntil([&] { return spawner->State() == Spawn::WAITING; }, 15)) << chapter;
        spawner->StopAllRoutines();
    }
    // A fresh calculation for chapter 12 would be capped at 1, so 0.7 can only be the value left
    // from chapter 2.
    EXPECT_FLOAT_EQ(spawner->diminishment, 0.7f);
}

TEST_F(SpawnerTest, ClearedStageMovesOnInItsChapterAndTheLastOneWins) {
    // Stages 1 and 2 share a chapter and stage 3 belongs to the next, so the battle has to move on
    // once and then be won without reaching stage 3.
    Plan({Group(1, 1, {{Monster(105, 1), Monster(111, 1)}}), Group(2, 1, {{Monster(112, 1)}}, 5),
          Group(3, 2, {{Monster(105, 1)}}, 9)});
    auto* camObj = engine.Create("Main Camera");
    auto* follow = camObj->AddComponent<Camera2DFollow>();
    MakeSpawner();
    int endWaves = 0, wins = 0;
    // Called at the end of each cleared stage, the last one included, so it reaches 2 while the
    // win is reported once.
    spawner->onEndWave.push_back([&] { ++endWaves; });
    SpawnerHooks::battleWon = [&] { ++wins; };
    Start(1, 1);
    ASSERT_TRUE(RunUntil([&] { return spawner->State() == Spawn::SPAWNING; }, 10));
    EXPECT_FLOAT_EQ(follow->camSize, 3.79f) << "battle framing when the waves start";
    ASSERT_TRUE(RunUntil([&] { return spawner->State() == Spawn::WAITING; }, 10));
    // More than three seconds, so several inspections take place; with enemies standing, none of
    // them may lower the countdown checked below.
    Frames(200);
    EXPECT_EQ(spawner->State(), Spawn::WAITING) << "enemies stand: the stage goes on";
    EXPECT_FLOAT_EQ(spawner->endWaveCountdown, 5);
    KillAll();
    const float killed = eng::Time::time();
    ASSERT_TRUE(RunUntil([&] { return spawner->State() == Spawn::COUNTING; }, 10));
    // The inspections come once a second and the kill can fall anywhere between two of them, so
    // the wait may be up to a second off.
    EXPECT_NEAR(eng::Time::time() - killed, 5, 1.1f) << "five inspections, one a second";
    EXPECT_EQ(spawner->currentLevelID, 2);
    EXPECT_EQ(endWaves, 1);
    EXPECT_FLOAT_EQ(follow->camSize, 3.5f) << "waiting framing between stages";
    // The switch to the next stage and the first step of its countdown happen in one frame, so one
    // frame is already gone.
    EXPECT_NEAR(spawner->WaveCountdown(), spawner->timeBetweenWaves - kDt, 1e-5) << "counts down in the same frame";

    ASSERT_TRUE(RunUntil([&] { return spawner->State() == Spawn::WAITING; }, 20));
    KillAll();
    ASSERT_TRUE(RunUntil([&] { return wins > 0; }, 10)) << "group 3 is another chapter: the battle is won";
    // A win leaves the stage where it was; it does not move on to group 3.
    EXPECT_EQ(spawner->currentLevelID, 2);
    EXPECT_TRUE(spawner->stats.won);
    EXPECT_EQ(spawner->stats.stagesCleared, 2);
    EXPECT_FALSE(spawnerObj->ActiveSelf()) << "the spawner hides itself";
    EXPECT_EQ(endWaves, 2);
    // Two from stage 1 and one from stage 2; nothing from stage 3 was released.
    EXPECT_EQ(spawner->stats.enemiesSpawned, 3);
}

TEST_F(SpawnerTest, ANewBattleAfterAWonChapterWaitsItsFiveInspections) {
    Plan({Group(1, 1, {{Monster(105, 1)}}), Group(2, 2, {{Monster(112, 1)}}, 5)});
    MakeSpawner();
    SpawnerHooks::battleWon = [] {};
    // Plays the same battle twice on one spawner. An inspection countdown left at its end value by
    // the first win would let the second battle end too early.
    for (int battle = 0; battle < 2; ++battle) {
        // The win switched the spawner's object off, and an inactive object would not run its
        // countdown.
        spawnerObj->SetActive(true);
        Start(1, 1);
        ASSERT_TRUE(RunUntil([&] { return spawner->State() == Spawn::WAITING; }, 20)) << "battle " << battle;
        KillAll();
        const float killed = eng::Time::time();
        ASSERT_TRUE(RunUntil([&] { return !spawnerObj->ActiveSelf(); }, 10)) << "battle " << battle;
        EXPECT_NEAR(eng::Time::time() - killed, 5, 1.1f) << "battle " << battle << ": five inspections, one a second";
    }
}

TEST_F(SpawnerTest, CountdownWaveAndClearSoundInOrder) {
    Plan({Group(1, 1, {{Monster(105, 1)}}), Group(2, 2, {{Monster(112, 1)}}, 5)});
    MakeSpawner();
    std::vector<std::string> heard;
    // Keeps only battle sounds, so that others cannot disturb the order that is compared.
    eng::audio::request = [&](std::string_view name) {
        if (name.starts_with("Audio/Battle/")) heard.emplace_back(name);
    };
    SpawnerHooks::battleWon = [] {};
    Start(1, 1);  // a 5 s countdown: ticks at 3, 2 and 1 only
    ASSERT_TRUE(RunUntil([&] { return spawner->State() == Spawn::WAITING; }, 20));
    KillAll();
    ASSERT_TRUE(RunUntil([&] { return !spawnerObj->ActiveSelf(); }, 10));
    // The callback is global and refers to a local list, so it is taken out before that list goes
    // away.
    eng::audio::request = nullptr;
    const std::string tick = "Audio/Battle/Countdown";
    // Only the countdown ticks; the wave's own pause of 5 s that follows it is silent. The next
    // group is in another chapter, so the clear sound comes last and no second countdown starts.
    EXPECT_EQ(heard, (std::vector<std::string>{tick, tick, tick, "Audio/Battle/WaveStart", "Audio/Battle/StageClear"}));

    struct Case {
        float before, after;
        bool ticks;
    };
    // A tick belongs to passing 3, 2 or 1: 3.01 to 2.99 ticks, but 4.01 to 3.99 and 0.01 to -0.01
    // do not. A long frame from 2.01 to 0.5 passes two of them and still gives one answer.
    const Case cases[] = {{4.01f, 3.99f, false}, {3.01f, 2.99f, true}, {2.5f, 2.4f, false}, {1.01f, 0.99f, true},
                          {0.01f, -0.01f, false}, {2.01f, 0.5f, true}};
    for (const Case& c : cases) EXPECT_EQ(EnemySpawner::CountdownTicks(c.before, c.after), c.ticks) << c.before << " -> " << c.after;
}

TEST_F(SpawnerTest, MissingModelsAreReplacedOnceAndWrittenIntoThePlan) {
    // 900 (agility) as a boss takes readyModels[5] = 100024, whose template is missing too: skipped.
    // 901 (strength) takes readyModels[1] = 111. 999 has no role record: skipped with an error.
    Plan({Group(1, 3, {{Monster(900, 1, true), Monster(901, 1), Monster(999, 1), Monster(901, 1, true)}})});
    MakeSpawner();
    int gone = 0;
    SpawnerHooks::battleScreenExists = [] { return true; };
    // Plays the battle screen's counter: it starts at the four planned enemies and falls by one
    // with each enemy reported gone.
    SpawnerHooks::enemyCount = [&] { return 4 - gone; };
    SpawnerHooks::enemyGone = [&] { ++gone; };
    Start(1, 1);
    ASSERT_TRUE(RunUntil([&] { return spawner->State() == Spawn::WAITING; }, 20));
    // The replacement is written into the plan even though its own template is missing. It is not
    // replaced a second time.
    EXPECT_EQ(PlannedMonster(1, 1, 0).ID, 100024);
    EXPECT_EQ(PlannedMonster(1, 1, 1).ID, 111);
    EXPECT_EQ(PlannedMonster(1, 1, 2).ID, 999) << "an unknown id has no stand-in";
    EXPECT_EQ(PlannedMonster(1, 1, 3).ID, 113) << "a strength boss takes readyModels[3]";
    EXPECT_EQ(spawner->stats.enemiesSpawned, 2);
    EXPECT_EQ(spawner->stats.skipped, 2);
    // Both 901 entries and 900 were replaced, 999 was not. Two spawned and two skipped make up the
    // four planned.
    EXPECT_EQ(spawner->stats.substitutions, 3);
    // Without this report the counter would keep waiting for enemies that never appeared.
    EXPECT_EQ(gone, 2) << "the skipped enemies are counted as defeated";
    auto named = [&](const std::string& id) {
        return std::any_of(errors.begin(), errors.end(), [&](const std::string& e) { return e.find(id) != std::string::npos; });
    };
    EXPECT_TRUE(named("100024")) << "an error names the missing replacement";
    EXPECT_TRUE(named("role 999 is not in the role table")) << "an error names the unknown id";
}

TEST_F(SpawnerTest, SubstituteIndexByHeroType) {
    struct Case {
        const char* type;
        bool boss;
        int index;
    };
    // The third argument is the answer for a type that is not known: "KEY.1" gets the 4 passed in
    // and the empty type the 2. The three known types choose by themselves, with a different index
    // for a boss.
    const Case cases[] = {{"KEY.968", false, 1}, {"KEY.968", true, 3}, {"KEY.969", false, 2}, {"KEY.969", true, 5},
                          {"KEY.970", false, 0}, {"KEY.970", true, 4}, {"KEY.1", true, 4},   {"", false, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(EnemySpawner::SubstituteIndex(c.type, c.boss, c.type[0] ? 4 : 2), c.index) << c.type << c.boss;
}

TEST_F(SpawnerTest, AStageOfOnlyMissingModelsStillEnds) {
    // Both bosses get a replacement whose template is missing as well, so the field stays empty
    // from the start and the stage must end without any kill.
    Plan({Group(1, 1, {{Monster(900, 1, true), Monster(900, 1, true)}})});
    MakeSpawner();
    bool won = false;
    SpawnerHooks::battleWon = [&] { won = true; };
    Start(1, 1);
    ASSERT_TRUE(RunUntil([&] { return won; }, 30));
    EXPECT_EQ(spawner->stats.skipped, 2);
    EXPECT_EQ(spawner->stats.enemiesSpawned, 0);
}

TEST_F(SpawnerTest, EnemiesAppearAtTheSpawnPointsOnBothSides) {
    // Twelve draws from the fixed seed are enough to use both points.
    std::vector<WaveMonster> many(12, Monster(105, 1));
    Plan({Group(1, 5, {many})});
    MakeSpawner();
    Start(1, 1);
    ASSERT_TRUE(RunUntil([&] { return spawner->State() == Spawn::WAITING; }, 30));
    int l = 0, r = 0;
    for (Role* u : Units()) {
        eng::Vec3 p = u->transform().Position();
        // Compared exactly: the test units carry nothing but their unit component, so they still
        // stand where they were put.
        if (p == left->transform().Position()) ++l;
        else if (p == right->transform().Position()) ++r;
        else ADD_FAILURE() << "spawned at " << p.x;
    }
    EXPECT_GT(l, 0);
    EXPECT_GT(r, 0);
    EXPECT_EQ(l + r, 12);
    // The spawner's own count per side has to agree with where the units really stand.
    EXPECT_EQ(spawner->stats.fromLeft, l);
    EXPECT_EQ(spawner->stats.fromRight, r);
}

TEST_F(SpawnerTest, WithoutSpawnPointsEnemiesAppearAtTheSpawnerWithOneWarning) {
    Plan({Group(1, 5, {{Monster(105, 1), Monster(111, 1), Monster(112, 1)}})});
    MakeSpawner(false);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].find("No spawn points referenced.") != std::string::npos, true);
    // Drops what was logged while the spawner was made, so only warnings from the battle itself
    // are counted.
    warnings.clear();
    Start(1, 1);
    ASSERT_TRUE(RunUntil([&] { return spawner->State() == Spawn::WAITING; }, 30));
    ASSERT_EQ(Units().size(), 3u);
    for (Role* u : Units()) EXPECT_EQ(u->transform().Position(), spawnerObj->transform().Position());
    int spawnWarnings = 0;
    for (auto& w : warnings) spawnWarnings += w.find("spawn points") != std::string::npos;
    // Three enemies appear without a point, yet the warning comes once, not for each of them.
    EXPECT_EQ(spawnWarnings, 1);
}

TEST_F(SpawnerTest, CounterLeftAboveZeroWithNoEnemyDoesNotLockTheStage) {
    Plan({Group(1, 5, {{Monster(105, 1)}})});
    MakeSpawner();
    int count = 3;  // e.g. a timed summon that vanished without a kill
    SpawnerHooks::battleScreenExists = [] { return true; };
    SpawnerHooks::enemyCount = [&] { return count; };
    // Lets the spawner correct the counter. No hook here lowers it on a kill, so the final 0 can
    // only come from the spawner.
    SpawnerHooks::setEnemyCount = [&](int n) { count = n; };
    bool won = false;
    SpawnerHooks::battleWon = [&] { won = true; };
    Start(1, 1);
    ASSERT_TRUE(RunUntil([&] { return spawner->State() == Spawn::WAITING; }, 20));
    // Two seconds, so inspections take place while the enemy stands and must not clear the stage.
    Frames(120);
    EXPECT_FALSE(won) << "the spawned enemy still stands";
    KillAll();
    ASSERT_TRUE(RunUntil([&] { return won; }, 10));
    EXPECT_EQ(count, 0);
}

TEST_F(SpawnerTest, CounterAtZeroWithAnEnemyStandingKeepsTheStage) {
    Plan({Group(1, 5, {{Monster(105, 1)}})});
    MakeSpawner();
    SpawnerHooks::battleScreenExists = [] { return true; };
    // The reverse case: the counter already says that nobody is left, but the field is not empty.
    SpawnerHooks::enemyCount = [] { return 0; };
    bool won = false;
    SpawnerHooks::battleWon = [&] { won = true; };
    Start(1, 1);
    ASSERT_TRUE(RunUntil([&] { return spawner->State() == Spawn::WAITING; }, 20));
    // Ten seconds, twice what the five inspections need, so a stage that went by the counter alone
    // would be won by now.
    Frames(600);
    EXPECT_FALSE(won);
    KillAll();
    EXPECT_TRUE(RunUntil([&] { return won; }, 10));
}

TEST_F(SpawnerTest, WithoutABattleScreenAFallingEnemyKeepsTheStage) {
    Plan({Group(1, 5, {{Monster(105, 1)}})});
    MakeSpawner();
    bool won = false;
    SpawnerHooks::battleWon = [&] { won = true; };
    Start(1, 1);
    ASSERT_TRUE(RunUntil([&] { return spawner->State() == Spawn::WAITING; }, 20));
    ASSERT_EQ(Units().size(), 1u);
    // Only the first half of KillAll: health is zero, but the object has not gone back to its
    // pool, so it still holds the stage.
    Units()[0]->SetHP(0);  // fallen, its removal still to come
    Frames(600);
    EXPECT_FALSE(won) << "the fallen enemy is still on the field";
    KillAll();
    EXPECT_TRUE(RunUntil([&] { return won; }, 10));
}

TEST_F(SpawnerTest, UnknownStageEndsInsteadOfHanging) {
    Plan({Group(1, 1, {{Monster(105, 1)}})});
    MakeSpawner();
    bool won = false;
    SpawnerHooks::battleWon = [&] { won = true; };
    // Stage 7 is not in the plan. With nothing to release, the battle runs to its end and is
    // reported as won.
    Start(7, 1);
    EXPECT_TRUE(RunUntil([&] { return won; }, 20));
    EXPECT_EQ(spawner->stats.enemiesSpawned, 0);
}

// ---- warner

TEST_F(SpawnerTest, WarnerLightsTheSideOfUnitsFarFromTheHero) {
    auto* hero = engine.Create("Hero");
    hero->transform().SetPosition({2, 0, 0});
    auto* leftArrow = engine.Create("LeftWarner");
    auto* rightArrow = engine.Create("RightWarner");
    auto* unit = engine.Create("Unit");
    // The hero is in the list of units as well. At distance 0 from himself he lights neither side.
    std::vector<eng::Ref<eng::GameObject>> battle = {hero, unit};
    SpawnerHooks::battleUnits = [&] { return &battle; };
    SpawnerHooks::controlledHero = [&] { return hero; };
    auto* warner = spawnerObj->AddComponent<EnemyWarner>();

    struct Case {
        float unitX;
        bool left, right;
    };
    // The limit is more than 8.5 to either side of the hero, who stands at x = 2: a unit at -6.6
    // lights the left arrow, one at exactly -6.5 does not.
    const Case cases[] = {{2 - 8.6f, true, false}, {2 - 8.5f, false, false}, {2 + 8.6f, false, true},
                          {2 + 8.5f, false, false}, {2, false, false}};
    for (const Case& c : cases) {
        unit->transform().SetPosition({c.unitX, 0, 0});
        // The time of the last check changes with each new one, so waiting for a change makes sure
        // the arrows answer to the new position.
        const float last = warner->lastWarnTime;
        ASSERT_TRUE(RunUntil([&] { return warner->lastWarnTime != last; }, 3));  // the next check
        EXPECT_EQ(leftArrow->ActiveSelf(), c.left) << c.unitX;
        EXPECT_EQ(rightArrow->ActiveSelf(), c.right) << c.unitX;
    }
    // Checked once a second: a unit that runs off is seen at the next check only.
    unit->transform().SetPosition({-20, 0, 0});
    Frames(2);
    EXPECT_FALSE(leftArrow->ActiveSelf());
    Frames(60);
    EXPECT_TRUE(leftArrow->ActiveSelf());
    // Counts the times each arrow was lit: left by the first case and by the unit that ran off,
    // right by the third case.
    EXPECT_EQ(warner->leftLit, 2);
    EXPECT_EQ(warner->rightLit, 1);
    EXPECT_GT(warner->firstLitFrame, 0u);
    // Units returned to their pool (inactive) do not count.
    unit->SetActive(false);
    Frames(61);
    EXPECT_FALSE(leftArrow->ActiveSelf());
}

TEST_F(SpawnerTest, BattleHooksMakeAndReceiveTheUnits) {
    // The battle makes the unit objects itself ("Gone" has no template, but the battle has a body
    // for it) and keeps its own list of units; automatic control is switched on for each.
    Plan({Group(1, 5, {{Monster(900, 1), Monster(105, 1)}})});
    MakeSpawner();
    std::vector<std::string> models;
    // The battle's own supply comes before the templates, so "Gone" is built here and needs no
    // replacement. The list of models shows that it was asked once for each monster, in the
    // planned order.
    SpawnerHooks::takeUnit = [&](const RoleData& r) -> eng::GameObject* {
        models.push_back(r.Model);
        auto* o = engine.Create(r.Model);
        o->AddComponent<Role>()->showFloatingBar = false;
        return o;
    };
    std::vector<Role*> joined, automatic;
    SpawnerHooks::addUnit = [&](Role& r) { joined.push_back(&r); };
    SpawnerHooks::setAutoMove = [&](Role& r, bool on) {
        if (on) automatic.push_back(&r);
    };
    Start(1, 1);
    ASSERT_TRUE(RunUntil([&] { return spawner->State() == Spawn::WAITING; }, 20));
    EXPECT_EQ(models, (std::vector<std::string>{"Gone", "Grunt"}));
    ASSERT_EQ(joined.size(), 2u);
    // The same units in the same order: each one that joined was also switched to automatic
    // control.
    EXPECT_EQ(joined, automatic);
    EXPECT_EQ(spawner->stats.substitutions, 0);
    EXPECT_EQ(joined[0]->ID(), 900);
}

TEST_F(SpawnerTest, TestHeroSpawnsTwiceLargeAndNothingElse) {
    Plan({Group(1, 1, {{Monster(105, 1), Monster(111, 1)}, {Monster(112, 1)}})});
    MakeSpawner();
    // Set before Start, since it already changes the first countdown: 1 s instead of the usual 5.
    spawner->testHero = 113;
    Start(1, 1);
    EXPECT_FLOAT_EQ(spawner->WaveCountdown(), 1) << "the first countdown is short";
    EXPECT_FLOAT_EQ(spawner->timeBetweenWaves, 5);
    ASSERT_TRUE(RunUntil([&] { return spawner->stats.enemiesSpawned >= 2; }, 15));
    // Ten more seconds, in which a routine that went on would release the planned monsters.
    Frames(600);
    ASSERT_EQ(Units().size(), 2u);
    EXPECT_EQ(Units()[0]->ID(), 113);
    EXPECT_EQ(Units()[1]->ID(), 113);
    // The second copy is the larger one, with the two sizes in the ratio 2.5 to 1.5, about 1.67.
    EXPECT_NEAR(Units()[1]->transform().LocalScale().y / Units()[0]->transform().LocalScale().y, 2.5f / 1.5f, 1e-4);
    EXPECT_EQ(spawner->State(), Spawn::SPAWNING) << "the routine ends without releasing the rest";
}

TEST_F(SpawnerTest, DebugSpawnerMakesOnePlainNormalEnemyAtTheOrigin) {
    Plan({Group(1, 1, {{Monster(105, 1)}})});
    MakeSpawner();
    // A leftover factor that would show at once if the debug enemy went through the scaling of
    // Normal enemies.
    spawner->diminishment = 0.6f;  // a chapter 1 battle ran before
    auto* debug = engine.Create("Debug")->AddComponent<UISpawnEnemy>();
    debug->id = 111;
    debug->level = 3;
    eng::GameObject* o = debug->DoSpawn();
    ASSERT_NE(o, nullptr);
    Role* r = o->GetComponent<Role>();
    EXPECT_EQ(r->ID(), 111);
    EXPECT_EQ(r->Hero.level, 3);
    EXPECT_EQ(r->Difficulty, 1);
    EXPECT_TRUE(r->rewards.empty());
    EXPECT_EQ(o->transform().Position(), (eng::Vec3{0, 0, 0}));
    // The reference has the same role and level, so equal health means that the debug enemy got
    // the full value and not 60 % of it.
    WaveMonster epic = Monster(111, 3);  // Epic is never scaled
    epic.Level = 3;
    Role* ref = spawner->SpawnEnemy(epic)->GetComponent<Role>();
    EXPECT_FLOAT_EQ(r->HP(), ref->HP()) << "no health scaling, although a Normal wave enemy would have 60 %";
    EXPECT_FALSE(spawnerObj->ActiveSelf()) << "the wave display is hidden";
}
