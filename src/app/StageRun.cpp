/*
 * Plays one stage on a sandbox field that already holds its hero, watches it to a decision and
 * reports the figures. BeginStageRun resets the shared run state, chains a kill counter, builds
 * the scenery, points the spawner's hooks at the sandbox and starts the spawner. From then on
 * StageRunWatch checks the spawner and the hero at each update, writes the result once and later
 * quits the application. StageRunSummary only reads that state, so it works during a run as well
 * as after it.
 */
#include "app/StageRun.h"

#include <algorithm>
#include <cctype>

#include "app/Sandbox.h"
#include "camera/Camera2DFollow.h"
#include "combat/CombatHooks.h"
#include "combat/Role.h"
#include "combat/RoleController.h"
#include "data/DataManager.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "runtime/Debug.h"
#include "waves/EnemySpawner.h"
#include "engine/audio/Audio.h"
#include "runtime/SoundNames.h"
#include "waves/WaveCompiler.h"

namespace wg {

namespace {

// The state of one run, replaced whole by BeginStageRun. The units and components are held as refs
// and fetched with Get at each use, because they may be destroyed while the run goes on.
struct RunState {
    StageRunSetup setup;
    bool ran = false;
    float startTime = 0;
    eng::Ref<EnemySpawner> spawner;
    eng::Ref<EnemyWarner> warner;
    eng::Ref<Role> hero;
    std::string result;
    float endTime = 0;
    float endUnscaled = 0;  // the real time the battle was decided
    int kills = 0;
    int wavesPlanned = 0;  // waves of the stage with a monster of the difficulty
};

RunState& Run() {
    static RunState s;
    return s;
}

// Depends on the isControlledUnit hook; without it, or without a matching unit, the run has no
// hero, and the watch counts that as lost.
Role* FindHero() {
    if (!CombatHooks::isControlledUnit) return nullptr;
    for (Role* r : eng::World::FindObjectsOfType<Role>())
        if (CombatHooks::isControlledUnit(*r)) return r;
    return nullptr;
}

// Ends the run a little after the battle is decided, so the last frames show the outcome.
class StageRunWatch : public eng::Component {
public:
    void Update() override {
        RunState& st = Run();
        if (!st.result.empty()) {
            // Real seconds: a won chapter's result screen stops game time, and the run must end anyway.
            if (eng::Time::unscaledTime() > st.endUnscaled + 2) eng::Application::Quit();
            return;
        }
        EnemySpawner* s = st.spawner.Get();
        Role* hero = st.hero.Get();
        // Winning and clearing are tested before the hero's death, so a hero who falls in the same
        // frame does not turn a cleared stage into a loss.
        if (s && s->stats.won) st.result = "won";
        else if (s && s->stats.stagesCleared > 0) st.result = "cleared";  // the next stage would follow
        else if (!hero || !hero->IsAlive()) st.result = "lost";
        if (!st.result.empty()) {
            st.endTime = eng::Time::time();
            st.endUnscaled = eng::Time::unscaledTime();
        }
    }
};

} // namespace

int ParseDifficulty(const std::string& text) {
    std::string t = text;
    // The character passes through unsigned char because tolower is undefined for negative values
    // other than EOF.
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (t == "normal" || t == "1") return 1;
    if (t == "elite" || t == "2") return 2;
    if (t == "epic" || t == "3") return 3;
    return 0;
}

bool BeginStageRun(const StageRunSetup& setup) {
    RunState& st = Run();
    // Wipes the previous run first, so a start that fails on the waves or the stage id leaves ran
    // false and the summary empty.
    st = RunState{};
    st.setup = setup;
    // The sandbox skips the boot, which compiles the plans.
    if (!DataManager::Instance().IsLoaded("Data/Waves"))
        if (auto error = LoadWaves(DataManager::Instance())) {
            Debug::LogError("Stage run: " + *error);
            return false;
        }
    const WaveGroup* group = DataManager::Instance().Waves().get(setup.stage);
    if (!group) {
        Debug::LogError("Stage run: no stage " + std::to_string(setup.stage) + " in the compiled waves");
        return false;
    }
    st.ran = true;
    st.startTime = eng::Time::time();
    // A wave counts once however many of its monsters match: waves with 3, 0 and 1 monsters of the
    // difficulty give 2.
    for (const auto& [key, wave] : group->Waves)
        st.wavesPlanned += std::any_of(wave.Monsters.begin(), wave.Monsters.end(),
                                       [&](const WaveMonster& m) { return m.Difficulty == setup.difficulty; });
    // Enemy deaths are counted as the battle master's kill notice sees them.
    static bool chained = false;
    // Chaining again at a second run would count each death twice, so it is done once, and again
    // only if the hook has been emptied since.
    if (!chained || !CombatHooks::onKillRoleToggle) {
        chained = true;
        auto previous = CombatHooks::onKillRoleToggle;
        CombatHooks::onKillRoleToggle = [previous](Role& r) {
            if (previous) previous(r);
            if (r.Side == RoleSide::Enemy && Run().ran) ++Run().kills;
        };
    }
    st.hero = FindHero();

    // Held to the range 1 to 7 for the background and the music below: chapter 0 uses 1, and
    // chapter 9 uses 7.
    const int chapter = std::clamp(group->Chapter, 1, 7);
    for (const std::string& path : {"Backgrounds/Background_" + std::to_string(chapter), std::string("Scenes/Battlefield")}) {
        if (auto t = eng::Resources::LoadTemplate(path)) t->Instantiate();
        else Debug::LogError("Stage run: template " + path + " missing");
    }

    // The camera follows the hero in the game's modes.
    if (eng::Camera* cam = eng::Camera::Main()) {
        auto* follow = cam->gameObject().AddComponent<Camera2DFollow>();
        if (Role* hero = st.hero.Get()) follow->target = &hero->gameObject();
        follow->SetWaitingMode();
    }
    // Reads the run state at each call instead of capturing a hero, so after another BeginStageRun
    // the new hero is found.
    Camera2DFollow::findHero = [] {
        Role* r = Run().hero.Get();
        return r ? &r->gameObject() : nullptr;
    };

    // Enemies are sandbox units: made (or stood in for) and joined to the field by the sandbox.
    SpawnerHooks::takeUnit = [](const RoleData& data) -> eng::GameObject* {
        Role* r = SpawnSandboxUnit(data.ID, RoleSide::Enemy, {0, 0});
        return r ? &r->gameObject() : nullptr;
    };
    // Forwards to the RoleController hook when called rather than copying it now, so a list
    // installed later is still found.
    SpawnerHooks::battleUnits = [] { return RoleController::battleUnits ? RoleController::battleUnits() : nullptr; };
    SpawnerHooks::controlledHero = [] {
        Role* r = Run().hero.Get();
        return r ? &r->gameObject() : nullptr;
    };
    SpawnerHooks::setAutoMove = [](Role& r, bool on) {
        if (auto* c = r.gameObject().GetComponent<RoleController>()) c->autoMove = on;
    };

    // The spawner comes with the battlefield template, so this search must follow the loop that
    // instantiates it.
    EnemySpawner* spawner = eng::World::FindObjectOfType<EnemySpawner>();
    if (!spawner) {
        Debug::LogError("Stage run: the battlefield has no enemy spawner");
        return false;
    }
    st.spawner = spawner;
    st.warner = spawner->gameObject().GetComponent<EnemyWarner>();
    // The stage has to be chosen before Init sets the spawner going.
    spawner->SetStage(setup.stage, setup.difficulty);
    spawner->Init();
    eng::audio::Play(sound::BattleMusic(chapter));
    eng::World::Create("StageRunWatch")->AddComponent<StageRunWatch>();
    return true;
}

eng::Json StageRunSummary() {
    const RunState& st = Run();
    eng::Json out = eng::Json::array();
    if (!st.ran) return out;
    eng::Json b = eng::Json::object();
    b["stage"] = st.setup.stage;
    b["difficulty"] = st.setup.difficulty == 3 ? "epic" : st.setup.difficulty == 2 ? "elite" : "normal";
    if (!st.result.empty()) b["result"] = st.result;
    // An undecided run is measured up to now, a decided one up to endTime: a start at 5 and a
    // decision at 65 give 60, however long the outcome stays on screen.
    b["game_seconds"] = (st.result.empty() ? eng::Time::time() : st.endTime) - st.startTime;
    if (const EnemySpawner* s = st.spawner.Get()) {
        b["kills"] = st.kills;
        b["stages_cleared"] = s->stats.stagesCleared;
        b["last_stage"] = s->currentLevelID;
        b["waves_spawned"] = s->stats.wavesReleased;
        b["waves_planned"] = st.wavesPlanned;
        b["enemies_spawned"] = s->stats.enemiesSpawned;
        b["from_left"] = s->stats.fromLeft;
        b["from_right"] = s->stats.fromRight;
        b["enemies_skipped"] = s->stats.skipped;
        b["substitutions"] = s->stats.substitutions;
    }
    if (const EnemyWarner* w = st.warner.Get())
        b["warnings"] = {{"left", w->leftLit}, {"right", w->rightLit}, {"first_frame", w->firstLitFrame}};
    out.push_back(std::move(b));
    return out;
}

} // namespace wg
