// The shipped effect templates: every template the skill table names (and those they chain to)
// exists, loads, and is built the way its delivery rule needs, including who hands it back.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "SkillFixture.h"
#include "engine/render/TrailRenderer.h"
#include "data/DataManager.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "runtime/ObjectPoolManager.h"
#include "skills/Damage.h"
#include "skills/Grenade.h"
#include "skills/Missle.h"
#include "skills/Projectile.h"
#include "skills/Summon.h"
#include "skills/Swarn.h"

using namespace wg;

namespace {

// How a skill uses one of its named templates.
enum class Use { Delivery, MeleeSpark, HitBranch, RangedHit };

// One use of a template by one skill. The skill is kept as role and name, so that a failure can
// say who asked for it.
struct Named {
    std::string name;
    Use use;
    std::string skill;
};

// Sorts the names by the fields a skill fills in. A bullet is a delivery, and a hit effect beside
// it is a ranged hit. Without a bullet, the hit effect is a melee spark if the skill does damage
// and an area of its own if it does not. A skill with both names gives two entries, and a template
// shared by several skills appears once for each of them.
std::vector<Named> NamedBySkills() {
    DataManager dm;
    dm.LoadFromJson();
    std::vector<Named> out;
    for (const auto& [role, skills] : dm.RoleSkills())
        for (const auto& [index, s] : skills) {
            const std::string who = std::to_string(role) + "/" + s.SkillName;
            if (!s.BulletFX.empty()) out.push_back({s.BulletFX, Use::Delivery, who});
            if (s.HitFX.empty()) continue;
            if (!s.BulletFX.empty()) out.push_back({s.HitFX, Use::RangedHit, who});
            else if (s.Damage > 0) out.push_back({s.HitFX, Use::MeleeSpark, who});
            else out.push_back({s.HitFX, Use::HitBranch, who});
        }
    return out;
}

// Gathers every log line above Info while templates load, so that a template which loads with
// complaints can fail a test even though an object came out.
class SkillContent : public ::testing::Test {
protected:
    void SetUp() override {
        ObjectPoolManager::Init();
        eng::Console::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level != eng::LogLevel::Info) problems.emplace_back(line);
        });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it has to be removed before the fixture
        // goes away.
        eng::Console::SetSink(nullptr);
        // Runs while the engine member is still alive, because the pool is shared by the whole
        // program and would otherwise keep its entries beyond the engine.
        ObjectPoolManager::ClearRolePool(true);
    }
    eng::GameObject* Take(const std::string& name) { return ObjectPoolManager::Take("FX/", name); }
    // Looks at the given object only and not at its children, so it answers whether the root
    // itself carries the timer.
    static bool HasTimer(eng::GameObject& o) { return o.GetComponent<UnspawnTimer>() != nullptr; }

    eng::Engine engine;
    std::vector<std::string> problems;
};

} // namespace

TEST_F(SkillContent, EveryNamedTemplateExistsLoadsAndFitsItsUse) {
    const std::vector<Named> named = NamedBySkills();
    // Without a lower bound, a skill table that failed to load would pass with no template
    // checked.
    ASSERT_GE(named.size(), 20u);
    std::set<std::string> chained;  // templates reached through other templates
    for (const Named& n : named) {
        SCOPED_TRACE(n.name + " named by " + n.skill);
        eng::GameObject* fx = Take(n.name);
        ASSERT_NE(fx, nullptr);
        // Null for templates without an area. It is fetched ahead of the switch because three of
        // the four uses look at it.
        Damage* area = fx->GetComponentInChildren<Damage>();
        switch (n.use) {
        case Use::Delivery: {
            IBullet* b = fx->GetComponentInChildren<IBullet>();
            ASSERT_NE(b, nullptr) << "a delivery template needs a delivery component";
            auto* projectile = fx->GetComponentInChildren<Projectile>();
            auto* grenade = fx->GetComponentInChildren<Grenade>();
            if (projectile || grenade) {
                // The two component types are brought to their common base, so that one check of
                // the owning object serves both.
                eng::Component* c = projectile ? static_cast<eng::Component*>(projectile) : grenade;
                EXPECT_NE(&c->gameObject(), fx) << "sits on a child of the pooled root";
                EXPECT_FALSE(HasTimer(*fx)) << "returns itself";
            }
            if (projectile) {
                EXPECT_TRUE(projectile->bullet && projectile->shadow);
                EXPECT_EQ(projectile->missle, nullptr) << "homing missiles are only chained by areas";
            }
            if (grenade) {
                ASSERT_FALSE(grenade->hitPrefab.empty());
                chained.insert(grenade->hitPrefab);
            }
            if (area) {
                EXPECT_EQ(&area->gameObject(), fx) << "an area sits on the pooled root";
                EXPECT_TRUE(HasTimer(*fx)) << "a delivery area lives as long as its timer";
                // An area tied to its caster may strike repeatedly. One left standing on the
                // ground may not, so its rate has to be 0.
                if (!area->connectedToOwner) {
                    EXPECT_EQ(area->damageRate, 0) << "one strike per unit";
                }
                if (!area->hitPrefab.empty()) chained.insert(area->hitPrefab);
            }
            if (auto* swarm = fx->GetComponent<Swarn>()) {
                EXPECT_FALSE(HasTimer(*fx));
                ASSERT_FALSE(swarm->elements.empty());
                for (auto& e : swarm->elements) {
                    ASSERT_TRUE(e);
                    // The child's name is what counts, since the swarm fetches its missiles from
                    // the pool by that name.
                    chained.insert(e->Name());
                }
            }
            if (auto* summon = fx->GetComponent<Summon>()) {
                EXPECT_TRUE(HasTimer(*fx)) << "nobody else returns a summon circle";
                EXPECT_FALSE(summon->ids.empty());
                EXPECT_GT(summon->scaleUnit, 0);
            }
            break;
        }
        case Use::MeleeSpark:
            EXPECT_FALSE(HasTimer(*fx)) << "the melee strike returns it after 0.1 s";
            EXPECT_EQ(fx->GetComponentInChildren<IBullet>(), nullptr);
            break;
        case Use::HitBranch:
            ASSERT_NE(area, nullptr) << "a skill without bullet or damage places an area";
            EXPECT_TRUE(HasTimer(*fx));
            EXPECT_EQ(area->damageRate, 0) << "so that allies and opponents are reached once";
            break;
        case Use::RangedHit:
            // Together with the check below this demands exactly one way back: a timer without an
            // area, or an area without a timer. Having both would return the same object twice.
            EXPECT_TRUE(HasTimer(*fx) || area) << "returned by its timer or its area's lifetime";
            if (area) {
                EXPECT_FALSE(HasTimer(*fx)) << "the area's initialiser returns it";
            }
            break;
        }
    }
    // The set drops duplicates, so a template reached from several others is checked once. Names
    // are collected only in the loop above.
    for (const std::string& name : chained) {
        SCOPED_TRACE("chained " + name);
        eng::GameObject* fx = Take(name);
        ASSERT_NE(fx, nullptr);
        EXPECT_FALSE(HasTimer(*fx)) << "chained templates are returned by code";
        // The offset matters only for homing missiles; a plain projectile skips this check.
        if (auto* p = fx->GetComponentInChildren<Projectile>(); p && p->missle) {
            EXPECT_NE(p->missle->offsetY, 0) << "aims at the body, not the feet";
        }
        EXPECT_TRUE(fx->GetComponentInChildren<IBullet>() != nullptr);
    }
    // These two names prove that the chains were really collected, as an empty set would pass the
    // loop above unnoticed.
    EXPECT_TRUE(chained.count("fx_homing_arrow"));
    EXPECT_TRUE(chained.count("fx_fire_explosion"));
    // The message is evaluated only when the check fails, so front() is not reached while the list
    // is empty.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(SkillContent, ArrowsBoltsAndBombsLeaveATrail) {
    for (const char* name : {"fx_arrow", "fx_enemy_arrow", "fx_frost_arrow", "fx_homing_arrow", "fx_magic_bolt",
                             "fx_enemy_bolt", "fx_fire_bomb", "fx_boss_bomb"}) {
        SCOPED_TRACE(name);
        eng::GameObject* fx = Take(name);
        ASSERT_NE(fx, nullptr);
        eng::TrailRenderer* trail = nullptr;
        if (auto* p = fx->GetComponentInChildren<Projectile>()) {
            trail = p->trail.Get();
            ASSERT_NE(trail, nullptr);
            EXPECT_NE(&trail->gameObject(), p->bullet.Get()) << "the wobble moves the trail, not the missile";
            // The template has not been launched yet, so no caster's size has been applied and the
            // stored base must equal the renderer's own value.
            EXPECT_FLOAT_EQ(p->trailWidthBase, trail->widthMultiplier);
            EXPECT_FLOAT_EQ(p->trailTimeBase, trail->time);
        } else if (auto* g = fx->GetComponentInChildren<Grenade>()) {
            trail = g->trail.Get();
            ASSERT_NE(trail, nullptr);
            EXPECT_NE(&trail->gameObject(), &g->gameObject()) << "the wobble moves the trail, not the bomb";
        } else {
            FAIL() << "neither a projectile nor a grenade";
        }
        EXPECT_GT(trail->time, 0);
        // The width at the head of the trail; a trail with a lasting time but no width would not
        // be seen.
        EXPECT_GT(trail->WidthAt(0), 0);
    }
}

TEST_F(SkillContent, EnemySummonsMakeOneUnitAndKeepIt) {
    for (const char* name : {"fx_enemy_summon", "fx_summon_circle"}) {
        eng::GameObject* fx = Take(name);
        ASSERT_NE(fx, nullptr) << name;
        EXPECT_NE(fx->GetComponent<Summon>(), nullptr);
    }
    // A time of 0 means that no end is set for the summoned unit. The earlier circle is still out,
    // so this Take hands over another instance.
    EXPECT_EQ(Take("fx_enemy_summon")->GetComponent<Summon>()->unspawnTime, 0);
}

// ---- the shipped skills cast with the shipped templates ------------------------------------------

namespace {

// Swaps the fixture's made-up templates for the shipped ones; units, casting and pool counts come
// from the same base as in the other skill tests.
class ShippedSkills : public wgtest::SkillWorld {
protected:
    bool UseShippedContent() const override { return true; }
};

} // namespace

// Casts the skills one after another, each with a fresh caster, foe and mate. First it checks that
// the cast reached the right side, then that its effects have gone back to the pool.
TEST_F(ShippedSkills, EachSkillStrikesOrHelpsAndEveryEffectComesBack) {
    DataManager dm;
    dm.LoadFromJson();
    int cast = 0;
    for (const auto& [role, skills] : dm.RoleSkills())
        for (const auto& [index, record] : skills) {
            if (record.BulletFX.find("summon") != std::string::npos) continue;  // needs unit templates
            SCOPED_TRACE(std::to_string(role) + "/" + record.SkillName);
            // Gives each cast its own lane 10 units from the last: the first at y 0, the second at
            // y 10. Skipped skills do not use up a lane.
            const float lane = 10.f * static_cast<float>(cast++);
            const bool hitBranch = record.BulletFX.empty() && record.Damage <= 0;
            // In reach of every melee skill, and more than 1 unit ahead, where ranged skills aim.
            const float ahead = hitBranch ? std::max(record.Distance, 0.6f) : 1.4f;
            Role* hero = MakeUnit({.side = RoleSide::Player, .at = {0, lane}, .mp = 1000});
            Role* foe = MakeUnit({.side = RoleSide::Enemy, .at = {ahead, lane}, .hp = 5000}, "Foe");
            // Stands close behind the caster, within reach of help but out of the line towards the
            // foe.
            Role* mate = MakeUnit({.side = RoleSide::Player, .at = {-0.6f, lane}}, "Mate");
            SkillData d = record;
            d.AutoUse = false;  // a manual cast aims at the nearest unit in front
            auto s = MakeSkill(hero, d);
            Cast(s);
            RunFor(2);
            // Read after 2 s, while a granted buff should still be running. For an ally skill the
            // foe must also be untouched.
            if (record.TargetSide == RoleSide::Player) {
                EXPECT_FALSE(mate->Buffs.empty()) << "an ally skill helps the caster's side";
                EXPECT_FLOAT_EQ(foe->HP(), 5000);
            } else if (hitBranch) {
                EXPECT_FALSE(foe->Buffs.empty()) << "an effect-only skill reaches the foe";
            } else {
                EXPECT_LT(foe->HP(), 5000) << "the foe is struck";
            }
            RunFor(4);
            // Buff effects stay out while their buff runs; they come back when it expires.
            for (int t = 0; t < 60 && !(hero->Buffs.empty() && foe->Buffs.empty() && mate->Buffs.empty()); ++t)
                RunFor(1);
            // Counted before the units are destroyed, because an effect attached to a unit goes
            // with it and would then no longer show as out.
            EXPECT_EQ(OutTotal(), 0) << "every effect back in its pool";
            engine.Destroy(&hero->gameObject());
            engine.Destroy(&foe->gameObject());
            engine.Destroy(&mate->gameObject());
            Frames(1);
        }
    // Guards against a table so short, or so much of it skipped, that the loop proves little.
    EXPECT_GE(cast, 20);
    // A missing template is only logged and need not stop the cast, so the log is searched for it
    // as well.
    EXPECT_EQ(LogCount("asked for by"), 0) << "no effect template is missing";
    EXPECT_EQ(LogCount("no delivery component"), 0);
}
