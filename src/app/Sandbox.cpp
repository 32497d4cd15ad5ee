/*
 * Stages a fight between one hero and a list of enemies under automatic control, and reports what
 * each unit did. PrepareSandbox loads the tables, RegisterSandboxScene stores the setup, and
 * loading the scene runs BuildSandbox, which resets the field, spawns the units and may start a
 * stage run. The hooks installed on the way write casts, damage and kills into one process-wide
 * SandboxState, from which SandboxSummary builds its JSON. BeginSandboxField must come before the
 * first spawn, because it clears the lists that spawning fills.
 */
#include "app/Sandbox.h"

#include "app/StageRun.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "combat/CombatHooks.h"
#include "combat/Role.h"
#include "combat/RoleController.h"
#include "data/DataManager.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "runtime/Debug.h"
#include "runtime/LocalizationManager.h"
#include "runtime/ObjectPoolManager.h"
#include "runtime/ShowFPS.h"
#include "skills/Skill.h"
#include "skills/SkillHooks.h"

namespace wg {

namespace {

constexpr int kSandboxScene = 2;
constexpr const char* kStandInSprite = "Sandbox/StandIn";

// One entry for each time a unit joins the field. Entries outlast the unit's death, so the summary
// still lists the fallen.
struct UnitStats {
    eng::Ref<Role> role;
    std::string name;
    int id = 0;
    int side = 0;
    bool standIn = false;
    bool summoned = false;
    float hpStart = 0, mpStart = 0;
    double damageDealt = 0, damageTaken = 0;
    int kills = 0;
    std::map<std::string, int> casts;
    std::map<std::string, int> cancelled;  // casts interrupted before their hit moment
    std::map<std::string, std::uint64_t> firstCast;  // frame of each skill's first cast
    // The maximum stands for no cast yet; 0 would look like a cast made in frame 0.
    std::uint64_t lastCastFrame = UINT64_MAX;
};

struct SandboxState {
    SandboxSetup setup;
    bool ran = false;
    std::vector<eng::Ref<eng::GameObject>> units;  // what the controllers target
    std::vector<UnitStats> stats;
    eng::Ref<Role> hero;
    eng::Ref<eng::GameObject> camera;
    eng::Json poolsAtStart = eng::Json::object();
    float startTime = 0;
};

// The hooks are lambdas without captures and the scene builder takes no arguments, so they reach
// the battle through this single instance.
SandboxState& State() {
    static SandboxState s;
    return s;
}

// Null for a null role or one that never joined, so the hooks can pass on a missing dealer and
// just test the result.
UnitStats* StatsOf(const Role* r) {
    if (!r) return nullptr;
    // The latest entry: a pooled unit taken again is a new entry of the same object.
    auto& stats = State().stats;
    for (auto it = stats.rbegin(); it != stats.rend(); ++it)
        if (it->role.Get() == r) return &*it;
    return nullptr;
}

eng::Json PoolCounts() {
    eng::Json out = eng::Json::object();
    auto add = [&out](const std::map<std::string, ObjectPoolManager::Pool>& set) {
        for (const auto& [name, pool] : set) {
            // Counts the pool's references that still resolve to an object, which may differ from
            // the pool's own total.
            int live = 0;
            for (const auto& ref : pool.allObject)
                if (ref.Get()) ++live;
            out[name] = {{"total", pool.totalObjCount}, {"live", live}, {"available", pool.available.size()}};
        }
    };
    add(ObjectPoolManager::roleGameObjPool);
    add(ObjectPoolManager::gameObjPool);
    return out;
}

// The unit joins the field: the controllers may target it and its figures are kept.
void Join(Role& role, bool standIn, bool summoned) {
    SandboxState& st = State();
    st.units.emplace_back(&role.gameObject());
    UnitStats s;
    s.role = eng::Ref<Role>(&role);
    s.name = role.gameObject().Name();
    s.id = role.ID();
    s.side = static_cast<int>(role.Side);
    s.standIn = standIn;
    s.summoned = summoned;
    // Copied at the moment of joining, so health and mana must have their starting values before
    // Join is called.
    s.hpStart = role.HP();
    s.mpStart = role.MP();
    st.stats.push_back(std::move(s));
}

// A plain unit for a role whose template is missing: the body, capsule and sprite of a template
// unit, tinted by side.
eng::GameObject* StandIn(const std::string& name, RoleSide side) {
    eng::GameObject* o = eng::World::Create(name);
    // Inactive while its parts are added, so the unit goes live only when it is complete.
    o->SetActive(false);
    auto* rb = o->AddComponent<eng::Rigidbody2D>();
    rb->SetMass(36);
    rb->SetLinearDamping(4);
    auto* capsule = o->AddComponent<eng::CapsuleCollider2D>();
    capsule->SetSize({0.45f, 1.f});
    // A capsule 1 high with its centre at 0.5 spans y 0 to 1, which puts the unit's origin at its
    // feet.
    capsule->SetOffset({0, 0.5f});
    auto* role = o->AddComponent<Role>();
    role->showFloatingBar = false;
    o->AddComponent<RoleController>();
    eng::GameObject* body = eng::World::Create("Body");
    body->transform().SetParent(&o->transform(), false);
    auto* sr = body->AddComponent<eng::SpriteRenderer>();
    sr->SetSprite(kStandInSprite);
    sr->color = side == RoleSide::Enemy ? eng::Color{0.95f, 0.45f, 0.4f, 1} : eng::Color{0.45f, 0.7f, 1, 1};
    eng::GameObject* point = eng::World::Create("SkillPoint");
    point->transform().SetParent(&o->transform(), false);
    point->transform().SetLocalPosition({0.25f, 0.55f, 0});
    o->SetActive(true);
    return o;
}

} // namespace

Role* SpawnSandboxUnit(int id, RoleSide side, eng::Vec2 at) {
    SandboxState& st = State();
    auto& dm = DataManager::Instance();
    const RoleData* data = dm.Roles().get(id);
    if (!data) {
        Debug::LogError("Sandbox: no role " + std::to_string(id) + " in the role table; left out");
        return nullptr;
    }
    const std::string path = "Units/" + data->Model;
    eng::GameObject* o = nullptr;
    bool standIn = false;
    if (data->Model.empty() || !eng::Resources::Exists(path)) {
        static std::set<std::string> reported;
        if (reported.insert(path).second)
            Debug::LogError("Sandbox: template " + path + " missing; role " + std::to_string(id) +
                            " fights as a plain stand-in");
        o = StandIn(data->Model.empty() ? std::to_string(id) : data->Model, side);
        standIn = true;
    } else {
        o = ObjectPoolManager::TakeRole("Units/", data->Model);
        if (!o) return nullptr;
    }
    // A template without a controller gets the default one.
    if (!o->GetComponent<RoleController>()) o->AddComponent<RoleController>();
    auto* role = o->GetComponent<Role>();
    if (!role) {
        Debug::LogError("Sandbox: template " + path + " has no Role; left out");
        o->SetActive(false);
        return nullptr;
    }
    // z repeats y: with the camera at z -10, a unit at y -1.6 is nearer to it than one at y -0.4.
    o->transform().SetPosition({at.x, at.y, at.y});

    Common::Hero hero;
    hero.tid = id;
    hero.rank = 1;
    hero.level = std::max(1, st.setup.level);
    hero.stars = 1;
    RoleConfig config;
    if (side == RoleSide::Enemy) {
        config.IsMonster = true;
        config.HPFactor = 0;
        config.PredictQuality = true;
        config.PredictTalent = true;
    }
    auto* controller = o->GetComponent<RoleController>();
    controller->autoMove = true;
    // The steps below work on the role's skills and attributes, so they follow Init.
    role->Init(hero, *data, side, config, 0);
    // Every skill is chosen by the automatic control, so that each can be watched.
    for (auto& s : role->skills) s->autoUse = true;
    // Done before Join, which copies the mana as mp_start; the other way round, the summary would
    // show the value before the filling.
    if (st.setup.fullMana) role->SetMPClamped(role->Attributes.MP());

    Join(*role, standIn, false);
    return role;
}

namespace {

// Asks for the hero's chosen skill after the controllers had their frame (one start a frame, as
// with the player's keys), and follows the hero along the field.
class SandboxDirector : public eng::Component {
public:
    void LateUpdate() override {
        Request();
        Follow();
    }

private:
    // Passes the chosen skill to the hero's controller when the hero is alive, has a target, is
    // not held by a jump, an immobilizing effect or an earlier manual cast, and can pay for and
    // reach with the skill. Otherwise it does nothing and tries again next frame.
    void Request() {
        const std::string& name = State().setup.cast;
        Role* hero = State().hero.Get();
        if (name.empty() || !hero || !hero->IsAlive()) return;
        // The skillStarted hook stamps this frame when the automatic control has just begun a
        // skill, so no second one is requested on top of it.
        if (const UnitStats* st = StatsOf(hero); st && st->lastCastFrame == eng::Time::frameCount()) return;
        auto* c = hero->gameObject().GetComponent<RoleController>();
        const float now = eng::Time::time();
        // TargetLost is tested before the target's position is read below. A manual cast that ends
        // exactly now still blocks, since its end must lie before now.
        if (!c || c->TargetLost() || now < hero->roleState.Immobilized || now < hero->roleState.Jump ||
            !(c->ManualCastEnd() < now))
            return;
        const float gap = eng::Vec2::Distance(c->targetToMove->transform().Position().xy(), hero->transform().Position().xy());
        // A cost is a negative gainMP: with -50 the hero needs 50 mana. The reach is at least 3,
        // so a skill with Distance 1.5 and Radius 0.5 is requested from 3 away, not 2.
        for (const auto& s : hero->skills)
            if (s && s->skillName == name && now > s->timeToFire && hero->MP() >= -s->gainMP &&
                gap <= std::max(3.f, s->Distance + s->Radius)) {
                c->RequestSkill(s);
                return;
            }
    }
    // Moves the camera, which carries this component, along x only; height and depth stay as
    // BuildSandbox set them. Once the hero is gone the view stays where it was.
    void Follow() {
        Role* hero = State().hero.Get();
        if (!hero || State().setup.stage > 0) return;  // a stage run has the game's camera
        eng::Vec3 p = transform().Position();
        p.x = hero->transform().Position().x;
        transform().SetPosition(p);
    }
};

// Points the combat and skill hooks at the sandbox state. The assignments replace earlier
// handlers, so installing them again for a second battle does not count anything twice.
void InstallHooks() {
    // Hands out the list itself, not a copy, so joins and deaths show up the next time a
    // controller reads it.
    RoleController::battleUnits = [] { return &State().units; };
    RoleController::skillStarted = [](RoleController& c, RoleSkill& skill) {
        if (UnitStats* s = StatsOf(c.role())) {
            s->lastCastFrame = eng::Time::frameCount();
            // The count reaches 1 only on the first cast of a skill, so later casts leave the
            // recorded frame alone.
            if (++s->casts[skill.skillName] == 1) s->firstCast[skill.skillName] = eng::Time::frameCount();
        }
    };
    CombatHooks::isControlledUnit = [](const Role& r) { return State().hero.Get() == &r; };
    CombatHooks::damageDealt = [](Role& victim, Role* dealer, float amount, DamageResult result) {
        if (UnitStats* v = StatsOf(&victim)) v->damageTaken += amount;
        // Damage may come without a dealer or from a unit that never joined; the victim's total is
        // still kept, and no one is credited.
        if (UnitStats* d = StatsOf(dealer)) {
            d->damageDealt += amount;
            if (result == DamageResult::Kill) ++d->kills;
        }
    };
    SkillHooks::skillResolved = [](Skill& skill, bool cancelled) {
        if (!cancelled) return;
        if (UnitStats* s = StatsOf(skill.owner.Get())) ++s->cancelled[skill.skillName];
    };
    // Summoned units fight on the field like the others.
    SkillHooks::addRole = [](Role& r) {
        for (auto& sk : r.skills) sk->autoUse = true;
        Join(r, false, true);
    };
    CombatHooks::killRole = [](Role& r, bool) {
        auto& units = State().units;
        // Taken off the target list first, before the object is switched off or returned to its
        // pool.
        std::erase_if(units, [&r](const auto& ref) { return ref.Get() == &r.gameObject(); });
        // Stand-ins belong to no pool: they just leave the field.
        const UnitStats* st = StatsOf(&r);
        if (st && st->standIn) r.gameObject().SetActive(false);
        else ObjectPoolManager::UnspawnRole(&r.gameObject());
    };
}

// Runs when the engine loads the sandbox scene. The field is reset first, then come camera,
// background, hero and enemies, and last the stage run, which thus finds the hero in place.
void BuildSandbox() {
    SandboxState& st = State();
    ShowFPS::Instance();  // the frame-rate overlay, as in the game
    BeginSandboxField(st.setup);
    eng::GameObject* camera = eng::World::Create("Main Camera");
    camera->SetTag("MainCamera");
    auto* cam = camera->AddComponent<eng::Camera>();
    cam->orthographicSize = 3.79f;
    camera->transform().SetPosition({0, 0.4f, -10});
    camera->AddComponent<SandboxDirector>();
    st.camera = eng::Ref<eng::GameObject>(camera);
    // The first chapter's field behind the fight, when it is shipped (a stage run lays out its own).
    if (st.setup.stage == 0)
        if (auto background = eng::Resources::LoadTemplate("Backgrounds/Background_1")) background->Instantiate();

    // The band of ground the battle's spawn points use (y from -1.6 to -0.4).
    constexpr float kGround = -1.f;
    // PrepareSandbox has made sure that the hero's role exists, but the spawn can still give null,
    // which leaves an empty reference that the director checks for.
    st.hero = eng::Ref<Role>(SpawnSandboxUnit(st.setup.hero, RoleSide::Player, {0, kGround}));
    // Enemies come from both sides in turn, a little apart and at different heights.
    for (std::size_t i = 0; i < st.setup.enemies.size(); ++i) {
        // Even indexes stand right, odd ones left, each pair 1.2 further out: indexes 0 to 3 get x
        // 5, -5, 6.2 and -6.2.
        const float side = i % 2 == 0 ? 1.f : -1.f;
        const float x = side * (5.f + static_cast<float>(i / 2) * 1.2f);
        // The heights repeat after five enemies: -1.6, -0.7, -1.3, -0.4, -1.0. The remainder is
        // made an int before 2 is taken off, because an unsigned value would wrap below zero.
        const float y = kGround + static_cast<float>(static_cast<int>((i * 3) % 5) - 2) * 0.3f;
        SpawnSandboxUnit(st.setup.enemies[i], RoleSide::Enemy, {x, y});
    }
    // A stage that cannot begin ends the run with exit code 1, which RunGame returns.
    if (st.setup.stage > 0 && !BeginStageRun({st.setup.stage, st.setup.difficulty})) eng::Application::Quit(1);
    // Counted after the first units are spawned, so the summary's start figures include them.
    st.poolsAtStart = PoolCounts();
}

} // namespace

// Call this before the first SpawnSandboxUnit: units spawned earlier would be wiped from the
// target list and the figures.
void BeginSandboxField(const SandboxSetup& setup) {
    SandboxState& st = State();
    // BuildSandbox passes the stored setup itself, so this can be a self-assignment, which leaves
    // the values as they are.
    st.setup = setup;
    // Until this is set SandboxSummary returns an empty object, and the run's summary then has no
    // sandbox entry.
    st.ran = true;
    st.units.clear();
    st.stats.clear();
    st.hero = {};
    InstallHooks();
    ObjectPoolManager::Init();
    // The sandbox starts without the boot scene: its banner and names read the language files too.
    if (LocalizationManager& words = LocalizationManager::Instance(); words.Dict.empty()) words.Init();
    st.startTime = eng::Time::time();
}

// Counts both sides, the hero and summoned units included. The IsAlive test leaves out a unit that
// has died but is still on the list.
std::size_t SandboxUnitsFighting() {
    std::size_t n = 0;
    for (const auto& ref : State().units)
        if (eng::GameObject* o = ref.Get())
            if (Role* r = o->GetComponent<Role>(); r && r->IsAlive()) ++n;
    return n;
}

// Reads the tables in the preload order and the JSON data after them, stopping at the first
// failure. Exceptions from the data manager become a logged error and false; tables read before
// the failure stay loaded.
bool LoadTablesNow() {
    auto& dm = DataManager::Instance();
    for (std::string_view table : DataManager::kPreloadOrder) {
        auto bytes = eng::Resources::LoadBytes(table);
        if (!bytes) {
            if (table == "Data/RoleSkill") continue;  // optional: the JSON skill table replaces it
            Debug::LogError("Sandbox: table " + std::string(table) + " is missing");
            return false;
        }
        try {
            dm.LoadTable(table, *bytes);
        } catch (const std::exception& e) {
            Debug::LogError("Sandbox: " + std::string(e.what()));
            return false;
        }
    }
    try {
        dm.LoadFromJson();
    } catch (const std::exception& e) {
        Debug::LogError("Sandbox: " + std::string(e.what()));
        return false;
    }
    return true;
}

// Only the hero is required to exist. An unknown enemy id passes here and is later logged and left
// out by SpawnSandboxUnit.
bool PrepareSandbox(const SandboxSetup& setup) {
    if (!LoadTablesNow()) return false;
    if (!DataManager::Instance().Roles().get(setup.hero)) {
        Debug::LogError("Sandbox: no role " + std::to_string(setup.hero) + " in the role table for the hero");
        return false;
    }
    return true;
}

// The setup is stored now, but nothing is built until the returned scene number is loaded.
int RegisterSandboxScene(eng::Engine& engine, SandboxSetup setup) {
    State().setup = std::move(setup);
    engine.RegisterScene({kSandboxScene, "Sandbox", BuildSandbox});
    return kSandboxScene;
}

// Reads the units as they are at the time of the call, so it belongs after the last frame.
eng::Json SandboxSummary() {
    const SandboxState& st = State();
    eng::Json out = eng::Json::object();
    if (!st.ran) return out;
    out["hero"] = st.setup.hero;
    out["enemies"] = st.setup.enemies;
    out["game_seconds"] = eng::Time::time() - st.startTime;
    eng::Json units = eng::Json::array();
    for (const UnitStats& s : st.stats) {
        const Role* r = s.role.Get();
        eng::Json u = eng::Json::object();
        u["name"] = s.name;
        u["id"] = s.id;
        u["side"] = s.side;
        if (s.standIn) u["stand_in"] = true;
        if (s.summoned) u["summoned"] = true;
        u["alive"] = r && r->IsAlive();
        u["hp_start"] = s.hpStart;
        // A role whose object no longer exists reports 0 here and counts as not alive.
        u["hp_end"] = r ? r->HP() : 0.f;
        u["hp_max"] = r ? r->Attributes.HP() : 0.f;
        u["mp_start"] = s.mpStart;
        u["mp_end"] = r ? r->MP() : 0.f;
        u["mp_max"] = r ? r->Attributes.MP() : 0.f;
        // Rounded to hundredths: 12.3456 becomes 1234.56, then 1235, then 12.35.
        u["damage_dealt"] = std::round(s.damageDealt * 100) / 100;
        u["damage_taken"] = std::round(s.damageTaken * 100) / 100;
        u["kills"] = s.kills;
        eng::Json casts = eng::Json::object();
        int total = 0;
        for (const auto& [name, n] : s.casts) {
            casts[name] = n;
            total += n;
        }
        u["skills_cast"] = casts;
        u["skills_cast_total"] = total;
        eng::Json cancelled = eng::Json::object();
        for (const auto& [name, n] : s.cancelled) cancelled[name] = n;
        u["skills_cancelled"] = cancelled;
        eng::Json first = eng::Json::object();
        for (const auto& [name, frame] : s.firstCast) first[name] = frame;
        u["first_cast_frame"] = first;
        units.push_back(std::move(u));
    }
    out["units"] = std::move(units);
    // The end counts are taken now, so comparing them with the start shows how the battle changed
    // the pools.
    out["pools"] = {{"start", st.poolsAtStart}, {"end", PoolCounts()}};
    return out;
}

} // namespace wg
