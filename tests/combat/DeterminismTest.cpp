// The same scripted fight (units walking at each other, hits with rolls, effects, deaths, drops
// and pickups, physics steps) with the same seeds ends in the same world; other seeds do not.
#include <algorithm>
#include <limits>

#include "combat/CombatFixture.h"

using namespace combattest;

namespace {

// Walks towards the nearest living foe unless held by an effect.
struct Walker : eng::Component {
    // Points at the vector local to ScriptedFight::Run, which must outlive this component; Run
    // calls TearDown before that vector goes out of scope.
    std::vector<Role*>* units = nullptr;
    Role* Nearest(Role* self) const {
        Role* best = nullptr;
        float bestD = std::numeric_limits<float>::max();
        for (Role* o : *units) {
            // The side test also rules out the unit itself.
            if (o->Side == self->Side || !o->IsAlive() || !o->gameObject().ActiveInHierarchy()) continue;
            const float d = eng::Vec2::Distance(o->transform().Position().xy(), self->transform().Position().xy());
            // The strict comparison lets the earlier list entry win a tie, so the choice depends
            // on list order and positions alone.
            if (d < bestD) bestD = d, best = o;
        }
        return best;
    }
    void FixedUpdate() override {
        Role* self = GetComponent<Role>();
        // Returning here leaves the body's velocity as it was instead of zeroing it.
        if (!self->IsAlive() || eng::Time::time() < self->roleState.Immobilized) return;
        Role* foe = Nearest(self);
        // Without a foe the zero vector fails the distance test below, so the unit stops. It also
        // stops within 0.6 of a foe, well inside the 1.5 reach that Script strikes at.
        eng::Vec2 d = foe ? foe->transform().Position().xy() - self->transform().Position().xy() : eng::Vec2{};
        self->Body()->SetVelocity(d.Magnitude() > 0.6f ? d.Normalized() * 3.f : eng::Vec2{});
    }
};

// Every few frames each living unit strikes its nearest foe in reach and hands out effects.
struct Script : eng::Component {
    std::vector<Role*>* units = nullptr;
    int frame = 0;
    void Update() override {
        ++frame;
        if (frame % 8) return;
        for (Role* self : *units) {
            if (!self->IsAlive() || !self->gameObject().ActiveInHierarchy()) continue;
            Role* foe = self->GetComponent<Walker>()->Nearest(self);
            if (!foe) continue;
            eng::Vec2 d = foe->transform().Position().xy() - self->transform().Position().xy();
            if (d.Magnitude() > 1.5f) continue;
            // Only multiples of 8 get here, so the types alternate: frames 8, 24 and 40 give
            // AttackDamage, 16, 32 and 48 give AbilityPower.
            const InjuryType type = frame % 16 ? InjuryType::AttackDamage : InjuryType::AbilityPower;
            foe->DamageRole(type, self->Attributes.AttackDamage(), self);
            if (!foe->IsAlive()) continue;
            // Each period is a multiple of 8, so it counts strike rounds: 24 is every third, 40
            // every fifth. Periods can coincide: frame 48 brings both knockback and heal.
            if (frame % 24 == 0) foe->AddBuff(SkillsEffects::knockback, 0.3f, d.Normalized() * 0.01f, self, 0);
            if (frame % 40 == 0) foe->AddBuff(SkillsEffects::freeze, 0.4f, {}, self, 0);
            if (frame % 56 == 0) foe->AddBuff(SkillsEffects::stun, 0.3f, {}, self, 0);
            if (frame % 64 == 0) self->AddBuff(SkillsEffects::attackUp, 1, {}, self, 0);
            if (frame % 72 == 0) self->AddBuff(SkillsEffects::immune, 0.5f, {}, self, 0);
            if (frame % 48 == 0) foe->AddBuff(SkillsEffects::heal, 1, {}, self, 5);
        }
    }
};

class ScriptedFight : public CombatTest {
public:
    // Googletest's Test leaves TestBody pure virtual; this empty body lets Fight construct the
    // fixture directly, outside a registered test.
    void TestBody() override {}

    std::uint64_t Run(std::int64_t combatSeed, std::uint64_t engineSeed, int frames) {
        SetUp();
        AddRole(MakeRole(kHero, {{4, 120}, {6, 14}, {19, 40}, {10, 30}, {8, 5}}));
        AddRole(MakeRole(kMonster, {{4, 60}, {6, 9}, {18, 10}, {10, 20}, {9, 4}, {24, 30}}, "Monster"));
        // Both generators are seeded before the first unit exists, so rolls made while units are
        // built follow the seeds too.
        Util::Random::Srand(combatSeed);
        eng::Random::InitState(engineSeed);
        std::vector<Role*> units;
        for (int i = 0; i < 3; ++i) units.push_back(Hero("H" + std::to_string(i), {-4.f, i - 1.f}));
        for (int i = 0; i < 5; ++i) {
            // Enemies alternate between x 4 and 5 with y from -2 to 2: E0 stands at (4, -2), E1 at
            // (5, -1).
            Role* e = Enemy("E" + std::to_string(i), {4.f + i % 2, i - 2.f});
            e->rewards = {{Common::REWARD_TYPE::REWARD_TYPE_GOLD, 0, 3 + i}};
            units.push_back(e);
        }
        // Script uses each unit's Walker without a null check, so every listed unit needs one.
        for (Role* r : units) r->gameObject().AddComponent<Walker>()->units = &units;
        engine.Create("Script")->AddComponent<Script>()->units = &units;
        Frames(frames);
        deaths = static_cast<int>(killed.size());
        paid = static_cast<int>(credited.size());
        // The hash reads the live units, so it must be taken before TearDown.
        const std::uint64_t h = WorldHash(units);
        TearDown();
        return h;
    }
    int deaths = 0, paid = 0;
};

struct Outcome {
    std::uint64_t hash;
    int deaths, paid;
};

// One fight in an engine of its own.
Outcome Fight(std::int64_t combatSeed, std::uint64_t engineSeed) {
    ScriptedFight fight;
    // 600 frames allow at most 75 strike rounds.
    const std::uint64_t h = fight.Run(combatSeed, engineSeed, 600);
    return {h, fight.deaths, fight.paid};
}

TEST(CombatDeterminism, TheSameSeedsGiveTheSameWorld) {
    const Outcome a = Fight(7, 11);
    const Outcome b = Fight(7, 11);
    EXPECT_EQ(a.hash, b.hash);
    // Guards against two uneventful fights matching trivially.
    EXPECT_GT(a.deaths, 0) << "the script reaches deaths";
    EXPECT_GT(a.paid, 0) << "and pickups";
    EXPECT_EQ(a.deaths, b.deaths);
    EXPECT_EQ(a.paid, b.paid);
    // One seed changes at a time, so each generator must affect the hash by itself.
    EXPECT_NE(a.hash, Fight(8, 11).hash) << "the hash follows the combat rolls";
    EXPECT_NE(a.hash, Fight(7, 12).hash) << "and the engine's random numbers";
}

} // namespace
