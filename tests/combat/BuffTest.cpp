// Timed effects: who they reach, how long they last on computer-controlled and player units,
// refreshes that only extend, what they do to body, animator, material and unit state on their
// first update and at their end, attack boosts that stack, action timers, a buff list changed while
// it is being updated, and pooled units that come back without the marks of their last life.
#include <algorithm>

#include "combat/CombatFixture.h"
#include "engine/render/Material.h"

using namespace combattest;

namespace {

class BuffTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        caster = Hero("Caster", {-3, 0});
        foe = Enemy("Foe", {3, 0});
    }
    template <class T>
    static int Count(Role* r) {
        return static_cast<int>(std::count_if(r->Buffs.begin(), r->Buffs.end(),
                                              [](const auto& b) { return dynamic_cast<T*>(b.get()) != nullptr; }));
    }
    float Now() const { return eng::Time::time(); }

    Role* caster = nullptr;
    Role* foe = nullptr;
};

// Control effects last twice their value on computer-controlled units and half of it on the
// player's unit, and only reach units of the other side.
TEST_F(BuffTest, ControlEffectsLastByWhoIsStruckAndReachOnlyTheOtherSide) {
    for (SkillsEffects e : {SkillsEffects::freeze, SkillsEffects::stun, SkillsEffects::sleep, SkillsEffects::stone}) {
        SCOPED_TRACE(static_cast<int>(e));
        Role* enemy = Enemy("E");
        Role* player = Hero("P", {0, 0}, /*autoMove*/ false);
        Role* ally = Hero("A");
        const float t = Now();
        enemy->AddBuff(e, 1.5f, {}, caster, 0);
        player->AddBuff(e, 1.5f, {}, foe, 0);
        ally->AddBuff(e, 1.5f, {}, caster, 0);
        ASSERT_EQ(enemy->Buffs.size(), 1u);
        ASSERT_EQ(player->Buffs.size(), 1u);
        EXPECT_TRUE(ally->Buffs.empty());
        EXPECT_FLOAT_EQ(dynamic_cast<Buff&>(*enemy->Buffs[0]).EndTime(), t + 3);
        EXPECT_FLOAT_EQ(dynamic_cast<Buff&>(*player->Buffs[0]).EndTime(), t + 0.75f);
        Frames(1);
        EXPECT_FLOAT_EQ(enemy->roleState.Immobilized, t + 3);
        EXPECT_FLOAT_EQ(player->roleState.Immobilized, t + 0.75f);
        Wait(0.8f);
        EXPECT_TRUE(player->Buffs.empty());
        EXPECT_EQ(enemy->Buffs.size(), 1u);
        Wait(2.3f);
        EXPECT_TRUE(enemy->Buffs.empty());
    }
}

// The hero the player controls stays the player's unit when it fights under automatic control
// (auto battle, autoplay): a control effect holds it as briefly as when it is steered, while an
// assisting hero under automatic control is held like any computer-controlled unit.
TEST_F(BuffTest, TheControlledHeroUnderAutomaticControlIsHeldAsThePlayersUnit) {
    Role* controlled = Hero("Controlled", {0, 0}, /*autoMove*/ true);
    Role* assistant = Hero("Assistant", {1, 0}, /*autoMove*/ true);
    CombatHooks::isControlledUnit = [controlled](const Role& r) { return &r == controlled; };
    for (SkillsEffects e : {SkillsEffects::freeze, SkillsEffects::stun, SkillsEffects::sleep, SkillsEffects::stone}) {
        SCOPED_TRACE(static_cast<int>(e));
        const float t = Now();
        controlled->AddBuff(e, 1.5f, {}, foe, 0);
        assistant->AddBuff(e, 1.5f, {}, foe, 0);
        ASSERT_EQ(controlled->Buffs.size(), 1u);
        ASSERT_EQ(assistant->Buffs.size(), 1u);
        EXPECT_FLOAT_EQ(dynamic_cast<Buff&>(*controlled->Buffs[0]).EndTime(), t + 0.75f);
        EXPECT_FLOAT_EQ(dynamic_cast<Buff&>(*assistant->Buffs[0]).EndTime(), t + 3);
        // A refresh is measured the same way.
        controlled->AddBuff(e, 2, {}, foe, 0);
        EXPECT_FLOAT_EQ(dynamic_cast<Buff&>(*controlled->Buffs[0]).EndTime(), t + 1);
        Frames(1);
        EXPECT_FLOAT_EQ(controlled->roleState.Immobilized, t + 1);
        Wait(3.2f);
        ASSERT_TRUE(controlled->Buffs.empty());
        ASSERT_TRUE(assistant->Buffs.empty());
    }
}

TEST_F(BuffTest, ARefreshOnlyExtendsAndKeepsOneBuffPerKind) {
    for (SkillsEffects e : {SkillsEffects::freeze, SkillsEffects::stun, SkillsEffects::sleep, SkillsEffects::stone}) {
        SCOPED_TRACE(static_cast<int>(e));
        Role* r = Enemy("E");
        const float t = Now();
        r->AddBuff(e, 1.5f, {}, caster, 0);
        Frames(1);
        r->AddBuff(e, 0.5f, {}, caster, 0);
        EXPECT_EQ(r->Buffs.size(), 1u);
        EXPECT_FLOAT_EQ(dynamic_cast<Buff&>(*r->Buffs[0]).EndTime(), t + 3);
        EXPECT_FLOAT_EQ(r->roleState.Immobilized, t + 3);
        const float t2 = Now();
        r->AddBuff(e, 2, {}, caster, 0);
        EXPECT_EQ(r->Buffs.size(), 1u);
        EXPECT_FLOAT_EQ(dynamic_cast<Buff&>(*r->Buffs[0]).EndTime(), t2 + 4);
        EXPECT_FLOAT_EQ(r->roleState.Immobilized, t2 + 4);
    }
    // Different kinds live side by side.
    Role* r = Enemy("Mixed");
    r->AddBuff(SkillsEffects::freeze, 1, {}, caster, 0);
    r->AddBuff(SkillsEffects::stun, 1, {}, caster, 0);
    EXPECT_EQ(r->Buffs.size(), 2u);
}

TEST_F(BuffTest, FreezeAndStoneHoldTheUnitInItsPoseAndGiveItBack) {
    auto stone = std::make_shared<eng::Material>("Stone", eng::ShaderKind::Default);
    CombatHooks::stoneMaterial = stone;
    eng::SpriteRenderer* sprite = foe->gameObject().GetComponentInChildren<eng::SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->sharedMaterial(), foe->sharedMaterial);
    struct Case {
        SkillsEffects effect;
        const char* fx;
        bool stoneLook;
    } cases[] = {{SkillsEffects::freeze, "fx_Iceblock", false}, {SkillsEffects::stone, "fx_stone", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fx);
        BodyOf(foe).SetVelocity({3, 0});
        foe->AddBuff(c.effect, 0.5f, {}, caster, 0);
        Frames(1);
        EXPECT_EQ(BodyOf(foe).Velocity(), eng::Vec2(0, 0));
        EXPECT_FLOAT_EQ(BodyOf(foe).Mass(), 102);
        EXPECT_FALSE(AnimatorOf(foe).enabled());
        EXPECT_EQ(sprite->sharedMaterial(), c.stoneLook ? stone : foe->sharedMaterial);
        eng::GameObject* fx = dynamic_cast<Buff&>(*foe->Buffs[0]).Effect();
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->Name(), c.fx);
        EXPECT_EQ(fx->transform().Parent(), &foe->transform());
        EXPECT_TRUE(fx->ActiveSelf());
        // The controller is stopped: the buff waits.
        foe->Stop();
        Wait(1.1f);
        EXPECT_EQ(foe->Buffs.size(), 1u);
        foe->StartRole();
        Frames(1);
        EXPECT_TRUE(foe->Buffs.empty());
        EXPECT_FLOAT_EQ(BodyOf(foe).Mass(), 2);
        EXPECT_TRUE(AnimatorOf(foe).enabled());
        EXPECT_EQ(sprite->sharedMaterial(), foe->sharedMaterial);
        EXPECT_FALSE(fx->ActiveSelf()) << "the effect is back in its pool";
    }
}

TEST_F(BuffTest, StunAndSleepStopAndPlayTheHitAnimation) {
    for (SkillsEffects e : {SkillsEffects::stun, SkillsEffects::sleep}) {
        AnimatorOf(foe).ResetTrigger("Hitted");
        BodyOf(foe).SetVelocity({3, 0});
        foe->AddBuff(e, 0.5f, {}, caster, 0);
        Frames(1);
        EXPECT_EQ(BodyOf(foe).Velocity(), eng::Vec2(0, 0));
        EXPECT_TRUE(AnimatorOf(foe).GetTrigger("Hitted"));
        EXPECT_FLOAT_EQ(BodyOf(foe).Mass(), 2);
        Wait(1.1f);
    }
}

TEST_F(BuffTest, KnockbackPushesByItsLengthAndTheNextOneReplacesIt) {
    foe->AddBuff(SkillsEffects::knockback, 0.5f, {0.01f, 0}, caster, 0);
    foe->AddBuff(SkillsEffects::knockback, 0.5f, {0.01f, 0}, foe, 0);  // own side: nothing
    ASSERT_EQ(foe->Buffs.size(), 1u);
    const float t = Now();
    foe->UpdateBuffs();  // applied in the frame it was added
    EXPECT_FLOAT_EQ(foe->roleState.Immobilized, t + 0.1f);
    // Impulse 1000 × direction × 0.5 on mass 2.
    EXPECT_FLOAT_EQ(BodyOf(foe).Velocity().x, 2.5f);
    EXPECT_TRUE(AnimatorOf(foe).GetTrigger("Hitted"));

    foe->AddBuff(SkillsEffects::knockback, 1, {0, 0.01f}, caster, 0);
    ASSERT_EQ(foe->Buffs.size(), 1u);
    auto& second = dynamic_cast<BuffKnockback&>(*foe->Buffs[0]);
    EXPECT_EQ(second.direction, eng::Vec2(0, 0.01f));
    EXPECT_FLOAT_EQ(second.mult, 1000);
    Wait(0.6f);
    EXPECT_GT(BodyOf(foe).Velocity().Magnitude(), 0) << "the first one's end did not run";
    Wait(0.5f);
    EXPECT_TRUE(foe->Buffs.empty());
    EXPECT_EQ(BodyOf(foe).Velocity(), eng::Vec2(0, 0));

    // A unit held longer by another effect is not pushed.
    foe->AddBuff(SkillsEffects::stun, 2, {}, caster, 0);
    Frames(1);
    const float held = foe->roleState.Immobilized;
    foe->AddBuff(SkillsEffects::knockback, 0.5f, {1, 0}, caster, 0);
    Frames(1);
    EXPECT_EQ(foe->roleState.Immobilized, held);
    EXPECT_EQ(BodyOf(foe).Velocity(), eng::Vec2(0, 0));
}

TEST_F(BuffTest, ImmuneReachesOnlyTheOwnSideAndExtends) {
    Role* ally = Hero("Ally");
    ally->AddBuff(SkillsEffects::immune, 2, {}, foe, 0);
    EXPECT_TRUE(ally->Buffs.empty()) << "an enemy's shield does nothing";
    const float t = Now();
    ally->AddBuff(SkillsEffects::immune, 2, {}, caster, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(ally->roleState.Immune, t + 2);
    EXPECT_EQ(ally->DamageRole(InjuryType::AttackDamage, 100, foe), DamageResult::Immune);
    ally->AddBuff(SkillsEffects::immune, 1, {}, ally, 0);
    EXPECT_FLOAT_EQ(ally->roleState.Immune, t + 2) << "a shorter one changes nothing";
    const float t2 = Now();
    ally->AddBuff(SkillsEffects::immune, 5, {}, ally, 0);
    EXPECT_EQ(ally->Buffs.size(), 1u);
    EXPECT_FLOAT_EQ(ally->roleState.Immune, t2 + 5);
}

TEST_F(BuffTest, HealReachesOnlyTheOtherSideAtOnce) {
    foe->SetHP(10);
    foe->AddBuff(SkillsEffects::heal, 2, {}, caster, 15);
    EXPECT_FLOAT_EQ(foe->HP(), 40);
    EXPECT_TRUE(foe->Buffs.empty());
    Role* ally = Hero("Ally");
    ally->SetHP(10);
    ally->AddBuff(SkillsEffects::heal, 2, {}, caster, 15);
    EXPECT_FLOAT_EQ(ally->HP(), 10);
}

TEST_F(BuffTest, AttackBoostsStackAndEachTakesBackItsOwn) {
    Role* ally = Hero("Ally");
    const float ad = ally->Attributes.AttackDamage(), ap = ally->Attributes.AbilityPower();
    const float boost = caster->OrigAttributes.AttackDamage();
    ASSERT_GT(boost, 0);
    caster->Attributes.SetAttackDamage(999);  // the boost reads the caster's set without gear
    ally->AddBuff(SkillsEffects::attackUp, 1, {}, caster, 0);
    ally->AddBuff(SkillsEffects::attackUp, 2, {}, caster, 0);
    foe->AddBuff(SkillsEffects::attackUp, 2, {}, caster, 0);
    EXPECT_TRUE(foe->Buffs.empty());
    Frames(1);
    EXPECT_FLOAT_EQ(ally->Attributes.AttackDamage(), ad + 2 * boost);
    EXPECT_FLOAT_EQ(ally->Attributes.AbilityPower(), ap + 2 * boost);
    Wait(1.05f);
    EXPECT_FLOAT_EQ(ally->Attributes.AttackDamage(), ad + boost);
    Wait(1.05f);
    EXPECT_FLOAT_EQ(ally->Attributes.AttackDamage(), ad);
    EXPECT_FLOAT_EQ(ally->Attributes.AbilityPower(), ap);
    EXPECT_TRUE(ally->Buffs.empty());
}

// A hero that falls while boosted and is brought back (the rewarded resurrection) fights with its
// own attack again: clearing the list takes every boost back.
TEST_F(BuffTest, AttackBoostsEndWithDeathAndDoNotComeBackWithTheHero) {
    const float ad = caster->Attributes.AttackDamage(), ap = caster->Attributes.AbilityPower();
    caster->AddBuff(SkillsEffects::attackUp, 30, {}, caster, 0);
    caster->AddBuff(SkillsEffects::attackUp, 30, {}, caster, 0);
    Frames(1);
    ASSERT_GT(caster->Attributes.AttackDamage(), ad);
    caster->SetHP(0);
    caster->BeginUnspawn(true);
    Frames(5);
    ASSERT_FALSE(killed.empty());
    EXPECT_TRUE(caster->Buffs.empty());
    caster->Revive();
    caster->SetHP(caster->Attributes.HP());
    caster->StartRole();
    Frames(2);
    EXPECT_FLOAT_EQ(caster->Attributes.AttackDamage(), ad);
    EXPECT_FLOAT_EQ(caster->Attributes.AbilityPower(), ap);
}

// The developer's buff call applies each effect whichever side it comes from: knock-back with its
// own multiplier, the control effects and immune time as a skill's hit would, heal and attack
// boost with the multiplier as their strength.
TEST_F(BuffTest, TheDeveloperBuffAppliesEveryEffectToEitherSide) {
    struct Case {
        SkillsEffects effect;
        bool enemy;
    };
    const Case cases[] = {{SkillsEffects::knockback, true}, {SkillsEffects::freeze, false}, {SkillsEffects::stun, true},
                          {SkillsEffects::sleep, false},    {SkillsEffects::stone, true},   {SkillsEffects::immune, true},
                          {SkillsEffects::heal, false},     {SkillsEffects::attackUp, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.effect));
        const std::string name = "Unit" + std::to_string(n);
        const eng::Vec2 at{static_cast<float>(10 + 6 * n++), 0};
        Role* r = c.enemy ? Enemy(name, at) : Hero(name, at);
        Frames(1);
        const float ad = r->Attributes.AttackDamage();
        r->SetHP(r->Attributes.HP() / 2);
        const float hp = r->HP();
        BodyOf(r).SetVelocity({0, 0});
        r->AddBuff1(c.effect, 2, {1, 0}, 40);
        Frames(1);
        const float now = Now();
        switch (c.effect) {
        case SkillsEffects::knockback:
            EXPECT_GT(r->roleState.Immobilized, now);
            EXPECT_GT(BodyOf(r).Velocity().x, 0) << "pushed along the vector";
            break;
        case SkillsEffects::freeze:
        case SkillsEffects::stun:
        case SkillsEffects::sleep:
        case SkillsEffects::stone:
            EXPECT_GT(r->roleState.Immobilized, now + 0.5f);
            EXPECT_EQ(r->Buffs.size(), 1u);
            break;
        case SkillsEffects::immune: EXPECT_GT(r->roleState.Immune, now + 1); break;
        case SkillsEffects::heal: EXPECT_FLOAT_EQ(r->HP(), std::min(r->Attributes.HP(), hp + 80)); break;
        case SkillsEffects::attackUp: EXPECT_FLOAT_EQ(r->Attributes.AttackDamage(), ad + 40); break;
        }
        Wait(5);
        EXPECT_TRUE(r->Buffs.empty());
        EXPECT_FLOAT_EQ(r->Attributes.AttackDamage(), ad);
    }
}

TEST_F(BuffTest, ActionTimerRunsOnceAfterItsTime) {
    int runs = 0;
    foe->AddAction([&runs] { ++runs; }, 0.5f);
    Wait(0.4f);
    EXPECT_EQ(runs, 0);
    Wait(0.2f);
    EXPECT_EQ(runs, 1);
    Wait(1);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(foe->Buffs.empty());
    // A zero time still waits for the update after the one that applied it.
    foe->AddAction([&runs] { ++runs; }, 0);
    foe->UpdateBuffs();
    EXPECT_EQ(runs, 1);
    foe->UpdateBuffs();
    EXPECT_EQ(runs, 2);
}

// An update that ends buffs, removes others and adds new ones leaves a consistent list: buffs
// that left before their turn are not updated, new ones wait for the next update.
TEST_F(BuffTest, TheListMayChangeWhileItIsUpdated) {
    int stunsSeen = -1;
    foe->AddAction(
        [this, &stunsSeen] {
            foe->AddBuff(SkillsEffects::knockback, 1, {1, 0}, caster, 0);  // replaces the one below
            foe->AddBuff(SkillsEffects::stun, 1, {}, caster, 0);
            stunsSeen = Count<BuffStun>(foe);
        },
        0);
    foe->AddAction([] {}, 0);
    foe->UpdateBuffs();  // both timers applied
    foe->AddBuff(SkillsEffects::knockback, 1, {0, 1}, caster, 0);
    BodyOf(foe).SetVelocity({0, 0});
    foe->UpdateBuffs();
    EXPECT_EQ(stunsSeen, 1);
    EXPECT_EQ(Count<BuffActionTimer>(foe), 0) << "both timers ended in one update";
    ASSERT_EQ(Count<BuffKnockback>(foe), 1);
    ASSERT_EQ(foe->Buffs.size(), 2u);
    for (const auto& b : foe->Buffs) EXPECT_FALSE(dynamic_cast<Buff&>(*b).Applied());
    EXPECT_EQ(BodyOf(foe).Velocity(), eng::Vec2(0, 0)) << "the replaced knock-back never pushed";
    foe->UpdateBuffs();
    for (const auto& b : foe->Buffs) EXPECT_TRUE(dynamic_cast<Buff&>(*b).Applied());
    EXPECT_GT(foe->roleState.Immobilized, Now());
}

// A unit removed while frozen and stoned is set up again at its own mass, moving, in its own
// material and without their effects, however often that happens.
TEST_F(BuffTest, APooledUnitComesBackWithoutTheEffectsOfItsLastLife) {
    auto stone = std::make_shared<eng::Material>("Stone", eng::ShaderKind::Default);
    CombatHooks::stoneMaterial = stone;
    eng::SpriteRenderer* sprite = foe->gameObject().GetComponentInChildren<eng::SpriteRenderer>();
    for (int life = 0; life < 3; ++life) {
        SCOPED_TRACE(life);
        foe->AddBuff(SkillsEffects::freeze, 5, {}, caster, 0);
        foe->AddBuff(SkillsEffects::stone, 5, {}, caster, 0);
        foe->AddBuff(SkillsEffects::attackUp, 5, {}, foe, 0);
        Frames(1);
        ASSERT_FLOAT_EQ(BodyOf(foe).Mass(), 202);
        std::vector<eng::GameObject*> effects;
        for (const auto& b : foe->Buffs) effects.push_back(dynamic_cast<Buff&>(*b).Effect());
        foe->BeginUnspawn(true);
        Frames(5);
        ASSERT_EQ(killed.size(), static_cast<size_t>(life + 1));
        EXPECT_TRUE(killed.back().checkPlayer == false);
        foe->gameObject().SetActive(true);
        foe->Init(HeroOf(kMonster), DataManager::Instance().Roles().at(kMonster), RoleSide::Enemy, MonsterConfig(), 1);
        EXPECT_TRUE(foe->Buffs.empty());
        EXPECT_FLOAT_EQ(BodyOf(foe).Mass(), 2);
        EXPECT_TRUE(AnimatorOf(foe).enabled());
        EXPECT_EQ(sprite->sharedMaterial(), foe->sharedMaterial);
        EXPECT_EQ(foe->roleState.Immobilized, 0);
        EXPECT_FLOAT_EQ(foe->Attributes.AttackDamage(), foe->OrigAttributes.AttackDamage());
        for (eng::GameObject* fx : effects) {
            ASSERT_NE(fx, nullptr);
            EXPECT_FALSE(fx->ActiveSelf());
        }
    }
}

// An effect template the resources lack: the buff works without it and the gap is told once.
TEST_F(BuffTest, AMissingEffectTemplateIsReportedOnceAndTheBuffStillWorks) {
    std::filesystem::remove(resources / "FX/fx_stunStars.prefab");
    eng::Resources::ClearCache();
    Role* other = Enemy("Other");
    const size_t before = errors.size();
    foe->AddBuff(SkillsEffects::stun, 1, {}, caster, 0);
    other->AddBuff(SkillsEffects::stun, 1, {}, caster, 0);
    foe->AddBuff(SkillsEffects::freeze, 1, {}, caster, 0);
    Frames(1);
    EXPECT_GT(foe->roleState.Immobilized, Now());
    EXPECT_GT(other->roleState.Immobilized, Now());
    size_t naming = 0;
    for (size_t i = before; i < errors.size(); ++i) naming += errors[i].find("Buff effect FX/fx_stunStars") != std::string::npos;
    EXPECT_EQ(naming, 1u);
    EXPECT_NE(dynamic_cast<Buff&>(*foe->Buffs[1]).Effect(), nullptr) << "the freeze shows its effect";
    Wait(2.1f);
    EXPECT_TRUE(foe->Buffs.empty());
}

} // namespace
