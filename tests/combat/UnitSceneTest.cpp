// Units of the shipped content on a field: a hero and three enemies set up from the shipped
// tables take scripted hits, die, drop their loot, fade and go back to their pools; the hero walks
// over the loot and collects each piece once. The fight is photographed mid-way (and every unit
// in a line-up) into the build folder's "screens" for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "TestSupport.h"
#include "combat/CoinObject.h"
#include "combat/CombatHooks.h"
#include "combat/FloatingBar.h"
#include "combat/Role.h"
#include "combat/RoleController.h"
#include "data/DataManager.h"
#include "engine/anim/Animator.h"
#include "engine/app/AppHost.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "runtime/ObjectPoolManager.h"

namespace {

using namespace wg;
using Common::REWARD_TYPE;
namespace fs = std::filesystem;

constexpr int kWidth = 1280, kHeight = 720;

// Loads the staged tables of the build into the game's data manager.
void LoadShippedTables() {
    DataManager& dm = DataManager::Instance();
    for (std::string_view table : DataManager::kPreloadOrder) {
        fs::path file = fs::path(WG_STAGED_RESOURCES) / (std::string(table) + ".bytes");
        if (!fs::exists(file)) continue;  // the BSON skill table is not shipped
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        const std::string text = s.str();
        dm.LoadTable(table, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    dm.LoadFromJson();
}

class UnitScene : public ::testing::Test {
protected:
    UnitScene() : host({.headless = true, .width = kWidth, .height = kHeight}) {}

    void SetUp() override {
        ASSERT_TRUE(host.Ok()) << host.Error();
        eng::Random::InitState(7);
        CombatHooks::Reset();
        ObjectPoolManager::gameObjPool.clear();
        ObjectPoolManager::roleGameObjPool.clear();
        ObjectPoolManager::Init();
        LoadShippedTables();
        CombatHooks::addBattleReward = [this](Role* unit, const Common::Reward& r) {
            ASSERT_NE(unit, nullptr);
            credited[r.type] += r.amount;
            ++credits;
        };

        eng::GameObject* cam = engine.Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetLocalPosition({0.4f, 0.75f, -10});
        camera = cam->AddComponent<eng::Camera>();
        camera->orthographicSize = 1.9f;
        camera->backgroundColor = eng::Color::FromBytes(142, 196, 236);
        camera->SetEnabled(false);
        Ground();
    }

    void TearDown() override { CombatHooks::Reset(); }

    // A plain field: sky from the camera, a grass band below the horizon.
    void Ground() {
        const std::string file = wgtest::TempDir("field") + "/Ground.svg";
        std::ofstream out(file);
        out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1600\" height=\"300\">"
               "<rect x=\"0\" y=\"0\" width=\"1600\" height=\"300\" fill=\"#7fb45a\"/>"
               "<rect x=\"0\" y=\"0\" width=\"1600\" height=\"10\" fill=\"#5e9440\"/>"
               "<rect x=\"0\" y=\"120\" width=\"1600\" height=\"180\" fill=\"#74a852\"/></svg>";
        out.close();
        auto sprite = eng::Sprite::FromFile(file, "Ground");
        sprite->pivot = {0.5f, 1.f};
        eng::GameObject* g = engine.Create("Ground");
        g->transform().SetLocalPosition({0, 1.0f, 50});
        auto* r = g->AddComponent<eng::SpriteRenderer>();
        r->SetSprite(sprite);
        r->sortingOrder = -100;
    }

    Role* Spawn(const std::string& model, int tid, RoleSide side, eng::Vec2 at, float scale = 1) {
        eng::GameObject* o = ObjectPoolManager::TakeRole("Units/", model);
        EXPECT_NE(o, nullptr) << model;
        if (!o) return nullptr;
        Role* r = o->GetComponent<Role>();
        EXPECT_NE(r, nullptr) << model;
        const RoleData* data = DataManager::Instance().Roles().get(tid);
        EXPECT_NE(data, nullptr) << tid;
        Common::Hero hero{.tid = tid, .rank = 1, .level = 5, .stars = 1};
        RoleConfig config;
        if (side == RoleSide::Enemy) {
            config.IsMonster = true;
            config.PredictQuality = true;
            config.PredictTalent = true;
            config.Scale = scale;
        }
        // Units stand at depth = ground y, so lower ones are drawn in front.
        o->transform().SetPosition({at.x, at.y, at.y});
        r->Init(hero, *data, side, config, 0);
        if (side == RoleSide::Enemy) Face(*r, -1);
        return r;
    }

    // Turns a unit; its controller mirrors the unit (and turns its bar back) at the next step.
    static void Face(Role& r, int direction) {
        auto* c = r.gameObject().GetComponent<RoleController>();
        ASSERT_NE(c, nullptr) << r.Data.Model << " has no controller";
        c->direction = direction;
    }

    // Runs frames for `seconds` of game time, advancing the buffs of units without a driving
    // component as that component would.
    void Run(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds * 60));
        for (int i = 0; i < frames; ++i) {
            for (Role* r : units)
                if (r && r->gameObject().ActiveInHierarchy() && !r->Controller()) r->UpdateBuffs();
            host.Frame();
        }
    }

    static const ObjectPoolManager::Pool& RolePool(const std::string& name) { return ObjectPoolManager::roleGameObjPool[name]; }
    static const ObjectPoolManager::Pool& FxPool(const std::string& name) { return ObjectPoolManager::gameObjPool[name]; }

    // The live pickups of one drop template.
    static std::vector<eng::GameObject*> OutOfPool(const std::string& name) {
        std::vector<eng::GameObject*> out;
        const auto& pool = FxPool(name);
        for (const auto& ref : pool.allObject)
            if (eng::GameObject* o = ref.Get(); o && o->ActiveSelf()) out.push_back(o);
        return out;
    }

    // Draws one frame and writes it. Frames run without drawing otherwise, to keep the test fast.
    void Shot(const std::string& name) {
        camera->SetEnabled(true);
        host.Frame();
        camera->SetEnabled(false);
        fs::create_directories(WG_BINARY_DIR "/screens");
        const std::string file = std::string(WG_BINARY_DIR "/screens/") + name + ".png";
        ASSERT_TRUE(host.SaveScreenshot(file));
        EXPECT_GT(fs::file_size(file), 5000u);
    }

    eng::Engine engine;
    eng::AppHost host;
    eng::Camera* camera = nullptr;
    std::vector<Role*> units;
    std::map<REWARD_TYPE, int> credited;
    int credits = 0;
};

TEST_F(UnitScene, EnemiesDieDropLootFadeAndReturnWhileTheHeroCollectsEachPieceOnce) {
    Role* hero = Spawn("C046", 46, RoleSide::Player, {-1.1f, 0.05f});
    Role* brute = Spawn("M111", 111, RoleSide::Enemy, {0.45f, 0.25f});
    Role* archer = Spawn("M112", 112, RoleSide::Enemy, {1.35f, -0.25f});
    Role* boss = Spawn("M113", 113, RoleSide::Enemy, {2.3f, 0.12f}, 1.2f);
    ASSERT_TRUE(hero && brute && archer && boss);
    units = {hero, brute, archer, boss};
    brute->rewards = {{REWARD_TYPE::REWARD_TYPE_GOLD, 0, 7}};
    archer->rewards = {{REWARD_TYPE::REWARD_TYPE_DIAMOND, 0, 2}};
    boss->rewards = {{REWARD_TYPE::REWARD_TYPE_MERCURY, 0, 3}, {REWARD_TYPE::REWARD_TYPE_GOLD, 0, 20}};
    for (Role* r : units) {
        EXPECT_TRUE(r->IsAlive());
        ASSERT_NE(r->floatingBar.Get(), nullptr) << r->Data.Model << " has no health bar";
        ASSERT_NE(r->RoleAnimator(), nullptr);
    }
    Run(0.5f);
    for (Role* r : units) EXPECT_EQ(r->RoleAnimator()->GetCurrentStateName(), "Idle") << r->Data.Model;

    // Mid-fight: every enemy is hurt, two are under control effects, the hero is shielded and
    // boosted and swings.
    for (Role* e : {brute, archer, boss}) EXPECT_EQ(e->DamageRole(InjuryType::AttackDamage, 120, hero), DamageResult::Damage);
    // (control effects outlast the units, so that their end with the unit shows)
    brute->AddBuff(SkillsEffects::stun, 20, {}, hero, 0);
    archer->AddBuff(SkillsEffects::freeze, 20, {}, hero, 0);
    hero->AddBuff(SkillsEffects::immune, 3, {}, hero, 0);
    hero->AddBuff(SkillsEffects::attackUp, 3, {}, hero, 0);
    boss->RoleAnimator()->SetTrigger("Hitted");
    hero->RoleAnimator()->SetTrigger("Attack");
    Run(0.25f);
    EXPECT_EQ(hero->RoleAnimator()->GetCurrentStateName(), "Attack");
    EXPECT_EQ(boss->RoleAnimator()->GetCurrentStateName(), "Damaged");
    for (const char* fx : {"fx_stunStars", "fx_Iceblock", "fx_shield", "fx_attackUp"})
        EXPECT_EQ(OutOfPool(fx).size(), 1u) << fx << " is not shown";
    for (Role* e : {brute, archer, boss}) EXPECT_LT(e->floatingBar->HealthFill(), 1.f);
    Shot("units-midfight");

    // The kills: each drops its rewards where it fell and starts dying.
    for (Role* e : {brute, archer, boss}) {
        DamageResult r = DamageResult::Damage;
        for (int i = 0; i < 50 && r != DamageResult::Kill; ++i) r = e->DamageRole(InjuryType::AttackDamage, 5000, hero);
        ASSERT_EQ(r, DamageResult::Kill) << e->Data.Model;
        EXPECT_FALSE(e->IsAlive());
    }
    const std::size_t hearts = OutOfPool("fx_HeartDrop").size();
    EXPECT_EQ(OutOfPool("fx_CoinDrop").size(), 2u);
    EXPECT_EQ(OutOfPool("fx_GemDrop").size(), 1u);
    EXPECT_EQ(OutOfPool("fx_RuneDrop").size(), 1u);
    Run(0.6f);
    // The frozen archer keeps its pose: its animator stays off until the freeze ends.
    EXPECT_EQ(archer->RoleAnimator()->GetCurrentStateName(), "Idle");
    EXPECT_FALSE(archer->RoleAnimator()->enabled());
    for (Role* e : {brute, archer, boss}) {
        if (e != archer) {
            EXPECT_EQ(e->RoleAnimator()->GetCurrentStateName(), "Death") << e->Data.Model;
        }
        EXPECT_FLOAT_EQ(e->Alpha(), 1.f) << "fading starts after the death animation";
        EXPECT_TRUE(e->gameObject().ActiveSelf());
    }
    Shot("units-fallen");

    // After about 2 s of death animation the bodies fade, every part with them.
    Run(2.0f);
    for (Role* e : {brute, archer, boss}) {
        EXPECT_LT(e->Alpha(), 0.95f) << e->Data.Model;
        EXPECT_GT(e->Alpha(), 0.1f) << e->Data.Model;
        EXPECT_TRUE(e->gameObject().ActiveSelf());
        ASSERT_GE(e->listMat.size(), 5u);
        for (auto& part : e->listMat)
            if (part->sharedMaterial()->color.a != e->Alpha())
                ADD_FAILURE() << e->Data.Model << "/" << part->gameObject().Name() << " does not fade with its unit";
    }
    // And once faded, every enemy is back in its pool.
    Run(1.8f);
    for (const char* model : {"M111", "M112", "M113"}) {
        const auto& pool = RolePool(model);
        EXPECT_EQ(pool.totalObjCount, 1) << model;
        ASSERT_EQ(pool.available.size(), 1u) << model << " did not go back to its pool";
        EXPECT_FALSE(pool.available.front()->ActiveSelf());
    }
    // The stun and the freeze they died with ended with them, and their visuals are back.
    for (const char* fx : {"fx_stunStars", "fx_Iceblock"}) EXPECT_EQ(FxPool(fx).available.size(), 1u) << fx;
    for (Role* e : {brute, archer, boss}) EXPECT_TRUE(e->Buffs.empty()) << e->Data.Model;
    EXPECT_EQ(RolePool("C046").available.size(), 0u);
    EXPECT_TRUE(hero->gameObject().ActiveSelf());
    EXPECT_EQ(credits, 0) << "nothing is credited before the loot is walked over";

    // The hero walks over every piece of loot, then back over the same spots.
    std::vector<eng::Vec3> spots;
    for (const char* drop : {"fx_CoinDrop", "fx_GemDrop", "fx_RuneDrop", "fx_HeartDrop"})
        for (eng::GameObject* o : OutOfPool(drop)) spots.push_back(o->transform().Position());
    ASSERT_EQ(spots.size(), 4u + hearts);
    for (int pass = 0; pass < 2; ++pass)
        for (eng::Vec3 p : spots) {
            hero->transform().SetPosition({p.x, p.y, p.y});
            Run(0.1f);
            hero->transform().SetPosition({p.x, p.y + 3, p.y});
            Run(0.1f);
        }
    EXPECT_EQ(credits, 4) << "each piece pays once";
    EXPECT_EQ(credited[REWARD_TYPE::REWARD_TYPE_GOLD], 27);
    EXPECT_EQ(credited[REWARD_TYPE::REWARD_TYPE_DIAMOND], 2);
    EXPECT_EQ(credited[REWARD_TYPE::REWARD_TYPE_MERCURY], 3);

    // Collected pickups play out and go back to their pool, and so do the hero's ended buff visuals.
    Run(0.6f);
    for (const char* drop : {"fx_CoinDrop", "fx_GemDrop", "fx_RuneDrop", "fx_HeartDrop"}) {
        EXPECT_EQ(OutOfPool(drop).size(), 0u) << drop;
        EXPECT_EQ(FxPool(drop).available.size(), FxPool(drop).allObject.size()) << drop;
    }
    for (const char* fx : {"fx_shield", "fx_attackUp"}) EXPECT_EQ(FxPool(fx).available.size(), 1u) << fx;

    // A unit taken again from its pool is the same object, standing and opaque.
    Role* again = Spawn("M111", 111, RoleSide::Enemy, {0.5f, 0});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again, brute);
    EXPECT_TRUE(again->IsAlive());
    EXPECT_FLOAT_EQ(again->Alpha(), 1.f);
    Run(0.1f);
    EXPECT_EQ(again->RoleAnimator()->GetCurrentStateName(), "Idle");
    EXPECT_EQ(RolePool("M111").totalObjCount, 1);
    EXPECT_TRUE(again->Buffs.empty());
}

// The other buff visuals and every pickup on the field: sleep and stone on two enemies, the five
// drops hopping out and settling into their idle bob.
TEST_F(UnitScene, SleepStoneAndEveryPickupShowOnTheField) {
    Role* hero = Spawn("C035", 35, RoleSide::Player, {-1.2f, 0.1f});
    Role* caster = Spawn("M105", 105, RoleSide::Enemy, {0.6f, 0.3f});
    Role* summoner = Spawn("M026", 26, RoleSide::Enemy, {2.0f, 0.2f}, 1.2f);
    ASSERT_TRUE(hero && caster && summoner);
    units = {hero, caster, summoner};
    caster->AddBuff(SkillsEffects::sleep, 3, {}, hero, 0);
    summoner->AddBuff(SkillsEffects::stone, 3, {}, hero, 0);
    const REWARD_TYPE kinds[] = {REWARD_TYPE::REWARD_TYPE_GOLD, REWARD_TYPE::REWARD_TYPE_DIAMOND,
                                 REWARD_TYPE::REWARD_TYPE_MERCURY, REWARD_TYPE::REWARD_TYPE_CHEST,
                                 REWARD_TYPE::REWARD_TYPE_HP};
    float x = -0.6f;
    for (REWARD_TYPE k : kinds) {
        caster->transform().SetPosition({x, -0.55f, -0.55f});
        caster->DropReward({k, 0, 1}, hero);
        x += 0.45f;
    }
    caster->transform().SetPosition({0.6f, 0.3f, 0.3f});
    Run(0.8f);
    for (const char* fx : {"fx_sleepZZZ", "fx_stone", "fx_CoinDrop", "fx_GemDrop", "fx_RuneDrop", "fx_ChestDrop", "fx_HeartDrop"})
        EXPECT_EQ(OutOfPool(fx).size(), 1u) << fx;
    for (const char* drop : {"fx_CoinDrop", "fx_ChestDrop"}) {
        auto* anim = OutOfPool(drop).front()->transform().GetChild(0)->gameObject().GetComponent<eng::Animator>();
        ASSERT_NE(anim, nullptr);
        EXPECT_EQ(anim->GetCurrentStateName(), "Idle") << drop << " did not settle after its hop";
    }
    EXPECT_FALSE(summoner->RoleAnimator()->enabled()) << "stone holds the pose";
    Shot("units-effects");
}

// Every role of the tables side by side. Heroes and enemy kinds must be told apart at a glance:
// no two units share both their outline size and their main colour.
TEST_F(UnitScene, EveryUnitIsToldApartInALineUp) {
    camera->orthographicSize = 2.4f;
    camera->transform().SetLocalPosition({0, 1.1f, -10});
    const auto& roles = DataManager::Instance().Roles();
    std::vector<std::pair<int, const RoleData*>> list;
    for (const auto& [id, data] : roles) list.emplace_back(id, &data);
    ASSERT_EQ(list.size(), 10u);
    float x = -3.6f;
    std::vector<Role*> lineup;
    for (const auto& [id, data] : list) {
        const bool hero = data->RoleType == "Hero";
        Role* r = Spawn(data->Model, id, hero ? RoleSide::Player : RoleSide::Enemy, {x, hero ? 0.6f : -0.1f});
        ASSERT_NE(r, nullptr);
        Face(*r, hero ? 1 : -1);
        r->floatingBar->gameObject().SetActive(false);
        lineup.push_back(r);
        x += 0.8f;
    }
    Run(0.3f);
    Shot("units-lineup");

    // Outline size and a coarse colour histogram (4 levels a channel) of each unit's pixels.
    struct Look {
        std::string model;
        float w, h;
        std::array<float, 64> colours{};
    };
    std::vector<Look> looks;
    const auto pixels = host.renderer()->ReadPixels();
    for (Role* r : lineup) {
        std::vector<eng::SpriteRenderer*> parts;
        r->gameObject().GetComponentsInChildren(parts, false);
        eng::Rect box{};
        bool first = true;
        for (auto* p : parts) {
            if (p->gameObject().Name() == "Shadow" || !p->sprite()) continue;
            eng::Rect b = p->Bounds();
            if (first) box = b;
            const float x0 = std::min(box.x, b.x), y0 = std::min(box.y, b.y);
            const float x1 = std::max(box.xMax(), b.xMax()), y1 = std::max(box.y + box.h, b.y + b.h);
            box = {x0, y0, x1 - x0, y1 - y0};
            first = false;
        }
        // Mean colour of the drawn pixels that differ from the sky inside the unit's box.
        const eng::Vec3 lo = camera->WorldToScreenPoint({box.x, box.y, 0});
        const eng::Vec3 hi = camera->WorldToScreenPoint({box.xMax(), box.y + box.h, 0});
        Look look{r->Data.Model, box.w, box.h};
        int n = 0;
        for (int py = std::max(0, int(lo.y)); py < std::min(kHeight, int(hi.y)); ++py)
            for (int qx = std::max(0, int(lo.x)); qx < std::min(kWidth, int(hi.x)); ++qx) {
                const uint8_t* p = &pixels[(std::size_t(kHeight - 1 - py) * kWidth + qx) * 4];
                if (std::abs(p[0] - 142) + std::abs(p[1] - 196) + std::abs(p[2] - 236) < 30) continue;
                if (std::abs(p[0] - 0x74) + std::abs(p[1] - 0xa8) + std::abs(p[2] - 0x52) < 30) continue;
                if (p[0] < 45 && p[1] < 45 && p[2] < 55) continue;  // outline ink
                look.colours[(p[0] / 64) * 16 + (p[1] / 64) * 4 + p[2] / 64] += 1;
                ++n;
            }
        ASSERT_GT(n, 200) << r->Data.Model << " is hardly drawn";
        for (float& c : look.colours) c /= static_cast<float>(n);
        looks.push_back(look);
    }
    for (std::size_t i = 0; i < looks.size(); ++i)
        for (std::size_t j = i + 1; j < looks.size(); ++j) {
            const Look &a = looks[i], &b = looks[j];
            const float shape = std::fabs(a.w - b.w) + std::fabs(a.h - b.h);
            float colour = 0;  // 0 for the same palette, 2 for palettes without a shared colour; 0.45: about a quarter of the pixels differ
            for (std::size_t k = 0; k < a.colours.size(); ++k) colour += std::fabs(a.colours[k] - b.colours[k]);
            EXPECT_TRUE(shape > 0.15f || colour > 0.45f) << a.model << " and " << b.model << " look alike: size differs by "
                                                      << shape << ", colour by " << colour;
        }
}

} // namespace
