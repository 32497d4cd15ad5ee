/*
 * Builds an isolated battlefield for each test and steps it by hand. SetUp points the resource
 * path at a temporary folder, AddFX writes effect templates there, and Launch or a skill's cast
 * takes them out through the pool. Units from MakeUnit own the skills from MakeSkill, and Cast
 * starts a routine that goes on only while Frames or RunFor steps the engine. Resource path,
 * hooks, pools and console sink are global, so TearDown has to undo what SetUp changed. The free
 * functions at the end only compose JSON text and a skill record.
 */
#include "SkillFixture.h"

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "combat/CombatHooks.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Random.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "runtime/ObjectPoolManager.h"
#include "runtime/ResourcesLoader.h"
#include "skills/IBullet.h"
#include "skills/SkillHooks.h"

namespace wgtest {

using namespace wg;

void SkillWorld::SetUp() {
    savedResources_ = eng::Application::ResourcesPath();
    if (!UseShippedContent()) {
        resources_ = TempDir("skill-resources");
        std::filesystem::create_directories(resources_ + "/FX");
        eng::Application::SetResourcesPath(resources_);
    }
    // Cleared after the path has changed, so that a template of the same name loaded under the
    // earlier path is not served here.
    eng::Resources::ClearCache();
    eng::Random::InitState(7);
    SkillHooks::Reset();
    CombatHooks::Reset();
    ObjectPoolManager::Init();
    // The sink captures this fixture, so it must be detached in TearDown before the fixture is
    // destroyed.
    eng::Console::SetSink([this](eng::LogLevel level, std::string_view line) {
        if (level != eng::LogLevel::Info) log_.emplace_back(line);
    });
    // Game time starts above 0: the units' timestamps (immune until, critted at) start at 0.
    Frames(1);
}

void SkillWorld::TearDown() {
    eng::Console::SetSink(nullptr);
    SkillHooks::Reset();
    CombatHooks::Reset();
    ObjectPoolManager::ClearRolePool(true);
    eng::Application::SetResourcesPath(savedResources_);
    eng::Resources::ClearCache();
}

void SkillWorld::AddFX(const std::string& name, const std::string& json) {
    std::ofstream(resources_ + "/FX/" + name + ".prefab") << json;
}

Role* SkillWorld::MakeUnit(const UnitSetup& setup, const std::string& name) {
    eng::GameObject* obj = engine.Create(name);
    obj->SetActive(false);  // built whole before the unit wakes (no health bar for test units)
    const bool enemy = setup.side == RoleSide::Enemy;
    obj->SetTag(enemy ? "Enemy" : "Player");
    obj->SetLayer(enemy ? 10 : 11);
    // The y value doubles as z: a unit at {1, 5} stands at (1, 5, 5).
    obj->transform().SetPosition({setup.at.x, setup.at.y, setup.at.y});
    auto* controller = obj->AddComponent<FakeController>();
    controller->direction = setup.direction;
    obj->AddComponent<eng::Rigidbody2D>();
    auto* body = obj->AddComponent<eng::CapsuleCollider2D>();
    body->SetSize({0.5f, 1.f});
    body->SetOffset({0, 0.5f});  // from the feet up, as the shipped units
    // Launch finds this child by name. At x = 2 the muzzle lies at 2.3 for direction 1 and at 1.7
    // for direction -1; changing the controller's direction later does not move it.
    eng::GameObject* point = engine.Create("SkillPoint");
    point->transform().SetParent(&obj->transform(), false);
    point->transform().SetLocalPosition({0.3f * static_cast<float>(setup.direction), 0.55f, 0});
    auto* role = obj->AddComponent<Role>();
    role->showFloatingBar = false;
    obj->SetActive(true);
    role->Side = setup.side;
    role->Config.Scale = 1;
    role->Hero.level = 1;
    role->Attributes.SetHP(setup.hp);
    // The attribute is the maximum, while role->SetMP below sets the current amount: a default
    // unit starts with 500 of 1000 mana and has room to gain.
    role->Attributes.SetMP(setup.maxMp);
    role->Attributes.SetAttackDamage(setup.attackDamage);
    role->Attributes.SetAbilityPower(setup.abilityPower);
    role->Attributes.SetManaCostReduction(setup.manaCostReduction);
    role->Attributes.SetPowerFactor(1);
    role->SetHP(setup.hp);
    role->SetMP(setup.mp);
    units_.emplace_back(obj);
    // Lets a test query physics right after making a unit, without running a frame first.
    eng::Physics2D::SyncTransforms();
    return role;
}

// Owner and controller are set before Init. The combo is read back from the skill after Init, and
// canCombo is only ever raised here, so one combo skill is enough to enable it for the unit.
std::shared_ptr<Skill> SkillWorld::MakeSkill(Role* owner, const SkillData& data) {
    auto s = std::make_shared<Skill>();
    s->owner = eng::Ref<Role>(owner);
    s->ownerController = owner->Controller();
    s->Init(data);
    if (s->combo > 0) owner->canCombo = true;
    owner->skills.push_back(s);
    return s;
}

void SkillWorld::Cast(const std::shared_ptr<Skill>& s) {
    eng::Physics2D::SyncTransforms();
    ControllerOf(s->owner.Get())->StartRoutine(s->Use());
}

// The owner needs a "SkillPoint" child, as MakeUnit gives it. Returns null when the pool has
// nothing to hand out; a template without an IBullet is only placed.
eng::GameObject* SkillWorld::Launch(const std::string& name, Role* owner, eng::Vec2 aim, float power, RoleSide side,
                                    const std::string& hitFX, float speed) {
    eng::GameObject* fx = ObjectPoolManager::Take("FX/", name);
    if (!fx) return nullptr;
    fx->transform().SetPosition(owner->transform().Find("SkillPoint")->Position());
    if (IBullet* b = fx->GetComponentInChildren<IBullet>())
        b->Init(InjuryType::AttackDamage, power, speed, owner, hitFX, aim, side);
    return fx;
}

void SkillWorld::Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.f / 60);
}

// Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
// one: 0.3 s gives 18 frames.
void SkillWorld::RunFor(float seconds) { Frames(static_cast<int>(seconds * 60 + 0.5f)); }

// An instance counts as out while it is active; references to destroyed objects are skipped, and
// an unknown pool gives 0.
int SkillWorld::Out(const std::string& pool) const {
    auto it = ObjectPoolManager::gameObjPool.find(pool);
    if (it == ObjectPoolManager::gameObjPool.end()) return 0;
    int out = 0;
    for (auto& ref : it->second.allObject)
        if (eng::GameObject* o = ref.Get(); o && o->ActiveSelf()) ++out;
    return out;
}

int SkillWorld::OutTotal() const {
    int out = 0;
    for (auto& [name, pool] : ObjectPoolManager::gameObjPool) out += Out(name);
    return out;
}

int SkillWorld::Made(const std::string& pool) const {
    auto it = ObjectPoolManager::gameObjPool.find(pool);
    return it == ObjectPoolManager::gameObjPool.end() ? 0 : it->second.totalObjCount;
}

// Counts matching lines, not occurrences, so a line that holds the fragment twice adds one.
int SkillWorld::LogCount(const std::string& fragment) const {
    int n = 0;
    for (auto& l : log_)
        if (l.find(fragment) != std::string::npos) ++n;
    return n;
}

namespace {
// The comma comes with the fields, so that an empty string leaves no dangling comma in the JSON.
std::string Members(const std::string& fields) { return fields.empty() ? "" : ", " + fields; }
} // namespace

std::string ProjectileFX(const std::string& name, const std::string& fields, bool homing) {
    return R"({"name": ")" + name + R"(", "children": [
      {"name": "Projectile", "components": [
        {"type": "CapsuleCollider2D", "isTrigger": true, "size": [0.3, 0.3]},
        {"type": "Projectile", "bullet": "Bullet", "shadow": "Shadow")" + Members(fields) + "}" +
           (homing ? R"(, {"type": "Missle"})" : "") + R"(]},
      {"name": "Bullet"},
      {"name": "Shadow"}]})";
}

std::string AreaFX(const std::string& name, const std::string& fields, float timer, float width) {
    std::string timerPart =
        timer > 0 ? R"(, {"type": "UnspawnTimer", "timer": )" + std::to_string(timer) + "}" : std::string();
    return R"({"name": ")" + name + R"(", "components": [
      {"type": "CapsuleCollider2D", "isTrigger": true, "direction": 1, "size": [)" +
           std::to_string(width) + R"(, 1]},
      {"type": "Damage")" + Members(fields) + "}" + timerPart + "]}";
}

std::string SparkFX(const std::string& name, float timer) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "UnspawnTimer", "timer": )" +
           std::to_string(timer) + "}]}";
}

// The hit moment (0.2 s) falls inside the cast (0.4 s), and the cooldown (1 s) is longer than the
// cast, so Init leaves it as it is. With the default attack damage of 50, a damage of 1 takes 50
// health.
SkillData MeleeRecord(float damage, float distance, float radius) {
    SkillData d;
    d.Index = 0;
    d.AutoUse = true;
    d.Interruptable = true;
    d.CastTime = 0.4f;
    d.Cooldown = 1;
    d.Damage = damage;
    d.Distance = distance;
    d.StopWhenUse = true;
    d.Radius = radius;
    d.Delay = 0.2f;
    d.SkillName = "Attack";
    d.Type = InjuryType::AttackDamage;
    d.TargetSide = RoleSide::Enemy;
    return d;
}

} // namespace wgtest
