// Death, drops and pickups: the heart roll, drop templates and sizes, pickups that pay once and
// only to a living unit of the player's side, their lifetimes, and unit removal that runs once
// whichever way it is asked for.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "combat/CoinObject.h"
#include "combat/CombatFixture.h"
#include "engine/physics/BoxCollider2D.h"
#include "runtime/ResourcesLoader.h"

using namespace combattest;

namespace {

using enum Common::REWARD_TYPE;

class DropsTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        killer = Hero("Killer", {-20, 0});
        dead = Enemy("Dead", {5, 1});
    }
    std::vector<CoinObject*> Pickups() { return engine.FindObjectsOfType<CoinObject>(); }
    void ReturnPickups() {
        for (CoinObject* c : Pickups()) ObjectPoolManager::Unspawn(&c->transform().Parent()->gameObject());
    }
    Role* killer = nullptr;
    Role* dead = nullptr;
};

TEST_F(DropsTest, HeartChanceAndSizeFollowTheKillersLifeSteal) {
    dead->Hero.level = 10;
    struct Case {
        float hp, lifeSteal;
        double chance;
        int amount;
    } cases[] = {{1000, 0, 0.2, 4},
                 {1000, 60, 0.5, 1000 * 65 / 1270},
                 // A heart bigger than the reward's amount can hold is cut to the largest amount.
                 {1e12f, 60, 0.5, std::numeric_limits<std::int32_t>::max()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        SCOPED_TRACE(c.lifeSteal);
        dead->Attributes.SetHP(c.hp);
        killer->Attributes.SetLifeSteal(c.lifeSteal);
        int hearts = 0;
        for (int i = 0; i < 1000; ++i) {
            dead->DropRewards(killer);
            for (CoinObject* p : Pickups()) {
                ASSERT_TRUE(p->reward);
                EXPECT_EQ(p->reward->type, REWARD_TYPE_HP);
                EXPECT_EQ(p->reward->amount, c.amount);
                ++hearts;
            }
            ReturnPickups();
        }
        EXPECT_NEAR(hearts / 1000.0, c.chance, 0.04);
    }
}

TEST_F(DropsTest, EachRewardTypeDropsItsTemplateAtTheUnitOrIsCreditedAtOnce) {
    struct Case {
        Common::REWARD_TYPE type;
        const char* templ;
        float minSize, maxSize;
    } cases[] = {
        {REWARD_TYPE_DIAMOND, "fx_GemDrop", 1, 1},   {REWARD_TYPE_MERCURY, "fx_RuneDrop", 1, 1},
        {REWARD_TYPE_GOLD, "fx_CoinDrop", 0.8f, 1.2f}, {REWARD_TYPE_HP, "fx_HeartDrop", 0.8f, 1.2f},
        {REWARD_TYPE_CHEST, "fx_ChestDrop", 1.0f, 1.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        bool bothSigns[2] = {false, false};
        for (int i = 0; i < 40; ++i) {
            dead->DropReward({c.type, 3, 7}, killer);
            std::vector<CoinObject*> drops = Pickups();
            ASSERT_EQ(drops.size(), 1u);
            eng::GameObject& root = drops[0]->transform().Parent()->gameObject();
            EXPECT_EQ(root.Name(), c.templ);
            EXPECT_EQ(root.transform().Position().xy(), dead->transform().Position().xy());
            const eng::Vec3 s = root.transform().LocalScale();
            EXPECT_GE(s.y, c.minSize - 1e-6f);
            EXPECT_LE(s.y, c.maxSize + 1e-6f);
            EXPECT_EQ(std::fabs(s.x), s.y);
            bothSigns[s.x > 0] = true;
            EXPECT_EQ(drops[0]->reward, (Common::Reward{c.type, 3, 7}));
            EXPECT_FLOAT_EQ(drops[0]->bornTime, eng::Time::time() + 10);
            ReturnPickups();
        }
        EXPECT_TRUE(bothSigns[0] && bothSigns[1]) << "mirrored at random";
    }
    // An avatar is credited at once (the unit's first avatar entry); other types drop nothing.
    dead->rewards = {{REWARD_TYPE_GOLD, 0, 1}, {REWARD_TYPE_AVATAR, 41, 1}, {REWARD_TYPE_AVATAR, 42, 1}};
    dead->DropReward({REWARD_TYPE_AVATAR, 42, 1}, killer);
    ASSERT_EQ(credited.size(), 1u);
    EXPECT_EQ(credited[0].unit, killer);
    EXPECT_EQ(credited[0].reward.id, 41);
    dead->DropReward({REWARD_TYPE_PLAYEREXP, 0, 5}, killer);
    EXPECT_TRUE(Pickups().empty());
    EXPECT_EQ(credited.size(), 1u);
}

// Templates the resources lack: the drop or the health bar is left out with one error line per
// template, and the unit fights on.
TEST_F(DropsTest, MissingTemplatesLeaveOutTheirObjectAndAreReportedOnce) {
    std::filesystem::remove(resources / "FX/fx_GemDrop.prefab");
    std::filesystem::remove(resources / "UI/Prefabs/FloatingBar.prefab");
    eng::Resources::ClearCache();
    if (ResourcesLoader* loader = ResourcesLoader::Instance()) {
        loader->cached_object.clear();
        loader->cached_object_keys.clear();
        loader->cached_object_times.clear();
    }
    ObjectPoolManager::ClearPool();
    Role* bare = MakeUnit("Bare");
    Role* bare2 = MakeUnit("Bare2");
    EXPECT_FALSE(bare->floatingBar);
    bare->Init(HeroOf(kMonster), RoleSide::Enemy, MonsterConfig(), 1);
    bare2->Init(HeroOf(kMonster), RoleSide::Enemy, MonsterConfig(), 1);
    errors.clear();
    bare->rewards = {{REWARD_TYPE_DIAMOND, 0, 2}, {REWARD_TYPE_GOLD, 0, 5}};
    bare2->rewards = bare->rewards;
    EXPECT_EQ(bare->DamageRole(InjuryType::AttackDamage, 1e6f, killer), DamageResult::Kill);
    EXPECT_EQ(bare2->DamageRole(InjuryType::AttackDamage, 1e6f, killer), DamageResult::Kill);
    std::vector<std::string> names;
    for (CoinObject* c : Pickups()) names.push_back(c->transform().Parent()->gameObject().Name());
    EXPECT_EQ(std::count(names.begin(), names.end(), "fx_CoinDrop"), 2);
    EXPECT_EQ(std::count(names.begin(), names.end(), "fx_GemDrop"), 0);
    size_t naming = 0;
    for (const std::string& e : errors) naming += e.find("Drop template FX/fx_GemDrop missing") != std::string::npos;
    EXPECT_EQ(naming, 1u);
}

// The rewards of a dying unit are dropped in order, for the killer.
TEST_F(DropsTest, AKillDropsEveryRewardInOrder) {
    // Listed out of name order, so the drops' order is the list's and nothing else.
    dead->rewards = {{REWARD_TYPE_MERCURY, 0, 1}, {REWARD_TYPE_GOLD, 0, 5}, {REWARD_TYPE_DIAMOND, 0, 2}};
    killer->Attributes.SetLifeSteal(-100);  // no heart
    ASSERT_EQ(dead->DamageRole(InjuryType::AttackDamage, 1e6f, killer), DamageResult::Kill);
    std::vector<std::string> names;
    std::vector<Common::Reward> carried;
    for (CoinObject* c : Pickups()) {
        names.push_back(c->transform().Parent()->gameObject().Name());
        ASSERT_TRUE(c->reward);
        carried.push_back(*c->reward);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"fx_RuneDrop", "fx_CoinDrop", "fx_GemDrop"}));
    EXPECT_EQ(carried, dead->rewards);
}

class PickupTest : public DropsTest {
protected:
    // A pickup of `reward` lying at (0, 0).
    CoinObject* Drop(Common::Reward reward) {
        dead->transform().SetPosition({0, 0, 0});
        dead->DropReward(reward, killer);
        dead->transform().SetPosition({30, 0, 0});
        std::vector<CoinObject*> drops = Pickups();
        EXPECT_EQ(drops.size(), 1u);
        return drops.empty() ? nullptr : drops[0];
    }
    void Walk(Role* r, eng::Vec2 to) { r->transform().SetPosition({to.x, to.y, to.y}); }
};

TEST_F(PickupTest, OneHeroCollectsOnceEvenWhenSeveralTouch) {
    CoinObject* coin = Drop({REWARD_TYPE_GOLD, 0, 25});
    ASSERT_TRUE(coin);
    Role* second = Hero("Second", {0.1f, 0});
    Walk(killer, {0, 0.1f});
    Frames(1);
    ASSERT_EQ(credited.size(), 1u);
    EXPECT_EQ(credited[0].reward, (Common::Reward{REWARD_TYPE_GOLD, 0, 25}));
    EXPECT_TRUE(credited[0].unit == killer || credited[0].unit == second);
    EXPECT_FALSE(coin->reward);
    EXPECT_TRUE(coin->animator->GetTrigger("PickUp"));
    // Walking off and on again pays nothing more; it is gone half a second after the pick-up.
    Walk(killer, {9, 9});
    Walk(second, {9, 8});
    Frames(2);
    Walk(killer, {0, 0});
    Frames(2);
    EXPECT_EQ(credited.size(), 1u);
    Wait(0.5f);
    EXPECT_FALSE(coin->gameObject().ActiveInHierarchy());
}

TEST_F(PickupTest, ChestsPayGemsRunesAndGoldAndHeartsHeal) {
    CoinObject* chest = Drop({REWARD_TYPE_CHEST, 9, 3});
    Walk(killer, {0, 0});
    Frames(1);
    ASSERT_EQ(credited.size(), 3u);
    EXPECT_EQ(credited[0].reward, (Common::Reward{REWARD_TYPE_DIAMOND, 9, 3}));
    EXPECT_EQ(credited[1].reward, (Common::Reward{REWARD_TYPE_MERCURY, 9, 3}));
    EXPECT_EQ(credited[2].reward.type, REWARD_TYPE_GOLD);
    EXPECT_GE(credited[2].reward.amount, 3);
    EXPECT_LE(credited[2].reward.amount, 3003);
    EXPECT_EQ(credited[2].reward.amount % 3, 0);
    EXPECT_TRUE(chest->animator->GetTrigger("OpenChest"));
    Wait(0.6f);

    // A chest's gold is counted wide and cut to the largest amount a reward holds.
    const std::int32_t big = 1'500'000'000;
    Walk(killer, {9, 9});
    Frames(1);
    Drop({REWARD_TYPE_CHEST, 9, big});
    Walk(killer, {0, 0});
    Frames(1);
    ASSERT_EQ(credited.size(), 6u);
    EXPECT_EQ(credited[5].reward.type, REWARD_TYPE_GOLD);
    EXPECT_GE(credited[5].reward.amount, big);
    Wait(0.6f);

    killer->SetHP(10);
    Walk(killer, {9, 9});
    Frames(1);
    CoinObject* heart = Drop({REWARD_TYPE_HP, 0, 40});
    Walk(killer, {0, 0});
    Frames(1);
    EXPECT_FLOAT_EQ(killer->HP(), 50);
    EXPECT_EQ(credited.size(), 6u) << "hearts are not battle rewards";
    EXPECT_TRUE(heart->animator->GetTrigger("PickUp"));
}

// Enemies, colliders of the player's side that are no unit, and dead heroes leave the loot lying.
TEST_F(PickupTest, OnlyALivingUnitOfThePlayersSideCollects) {
    CoinObject* coin = Drop({REWARD_TYPE_DIAMOND, 0, 2});
    Role* foe = Enemy("Foe", {0, 0});
    eng::GameObject* wall = engine.Create("Wall");
    wall->SetTag("Player");
    wall->AddComponent<eng::Rigidbody2D>();
    wall->AddComponent<eng::BoxCollider2D>();
    Role* fallen = Hero("Fallen", {30, 0});
    fallen->SetHP(0);
    Walk(fallen, {0, 0});
    Frames(2);
    EXPECT_TRUE(coin->reward);
    EXPECT_TRUE(credited.empty());
    for (eng::GameObject* o : {&foe->gameObject(), wall, &fallen->gameObject()}) o->SetActive(false);
    Frames(1);
    Walk(killer, {0, 0});
    Frames(1);
    ASSERT_EQ(credited.size(), 1u);
    EXPECT_EQ(credited[0].unit, killer);
}

TEST_F(PickupTest, APickupLeftLyingDisappearsUnpaidAfterTenSeconds) {
    CoinObject* coin = Drop({REWARD_TYPE_GOLD, 0, 5});
    Wait(9.9f);
    EXPECT_TRUE(coin->gameObject().ActiveInHierarchy());
    Wait(0.2f);
    EXPECT_FALSE(coin->gameObject().ActiveInHierarchy());
    Walk(killer, {0, 0});
    Frames(2);
    EXPECT_TRUE(credited.empty());
    // Taken again, it lies for its full time with its new reward.
    CoinObject* again = Drop({REWARD_TYPE_GOLD, 0, 6});
    EXPECT_EQ(again, coin);
    Frames(1);
    ASSERT_EQ(credited.size(), 1u);
    EXPECT_EQ(credited[0].reward.amount, 6);
}

// ---- removal ------------------------------------------------------------------------------------

class RemovalTest : public CombatTest {};

TEST_F(RemovalTest, ASlowRemovalWaitsFadesAndHandsTheUnitOverOnce) {
    RoleConfig config = MonsterConfig();
    config.Scale = 2;
    Role* r = MakeUnit("Foe");
    r->Init(HeroOf(kMonster), RoleSide::Enemy, config, 1);
    ASSERT_EQ(r->transform().LocalScale(), eng::Vec3(2, 2, 2));
    r->BeginUnspawn(false);
    r->BeginUnspawn(false);
    Wait(1.9f);
    EXPECT_FLOAT_EQ(r->Alpha(), 1) << "the death animation plays first";
    Wait(0.5f);
    EXPECT_LT(r->Alpha(), 1);
    EXPECT_GT(r->Alpha(), 0.1f);
    EXPECT_TRUE(killed.empty());
    Wait(3);
    ASSERT_EQ(killed.size(), 1u);
    EXPECT_TRUE(killed[0].checkPlayer);
    EXPECT_EQ(r->Alpha(), 0);
    EXPECT_EQ(r->transform().LocalScale(), eng::Vec3(1, 1, 1));
    EXPECT_FLOAT_EQ(r->skills[0]->Distance, 1);
    EXPECT_TRUE(AnimatorOf(r).GetTrigger("Idle"));
    // Asked again once it is over, or while it is in its pool: nothing more happens.
    r->BeginUnspawn(true);
    r->gameObject().SetActive(true);
    r->BeginUnspawn(false);
    Wait(5);
    EXPECT_EQ(killed.size(), 1u);
}

// A fast request overtakes a slow one and both together hand the unit over once, so the pool
// never holds it twice.
TEST_F(RemovalTest, OneHandOverWhateverMixOfRequests) {
    struct Case {
        const char* name;
        std::vector<bool> requests;  // fast or not, in order, with a second between them
        bool checkPlayer;
    } cases[] = {
        {"slow then fast", {false, true}, false},
        {"fast then slow", {true, false}, false},
        {"fast twice", {true, true}, false},
        {"slow twice", {false, false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        killed.clear();
        Role* r = Enemy("Foe");
        for (bool fast : c.requests) {
            r->BeginUnspawn(fast);
            Frames(2);
        }
        Wait(6);
        ASSERT_EQ(killed.size(), 1u);
        EXPECT_EQ(killed[0].checkPlayer, c.checkPlayer);
        EXPECT_EQ(r->transform().LocalScale(), eng::Vec3(1, 1, 1));
        auto& pool = ObjectPoolManager::roleGameObjPool["Foe"];
        EXPECT_EQ(std::count(pool.available.begin(), pool.available.end(), eng::Ref<eng::GameObject>(&r->gameObject())), 1);
        pool.available.clear();
    }
}

TEST_F(RemovalTest, AFastRemovalDisappearsWithinAFewFramesWithoutFading) {
    Role* r = Enemy("Foe");
    r->BeginUnspawn(true);
    EXPECT_EQ(r->Alpha(), 0);
    Frames(4);
    ASSERT_EQ(killed.size(), 1u);
    EXPECT_FALSE(killed[0].checkPlayer);
}

// A size factor of 0 (or one that is not a number) scales nothing, and its removal divides by
// nothing.
TEST_F(RemovalTest, AZeroSizeFactorCountsAsNone) {
    for (float scale : {0.f, -1.f, NAN}) {
        SCOPED_TRACE(scale);
        RoleConfig config = MonsterConfig();
        config.Scale = scale;
        Role* r = MakeUnit("Foe");
        r->Init(HeroOf(kMonster), RoleSide::Enemy, config, 1);
        EXPECT_EQ(r->transform().LocalScale(), eng::Vec3(1, 1, 1));
        EXPECT_FLOAT_EQ(r->skills[0]->Distance, 1);
        r->BeginUnspawn(true);
        Frames(4);
        EXPECT_EQ(r->transform().LocalScale(), eng::Vec3(1, 1, 1));
        EXPECT_FLOAT_EQ(r->skills[0]->Distance, 1);
    }
}

} // namespace
