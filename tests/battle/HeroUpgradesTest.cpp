// Buying trophies, quality promotion and star promotion: prices, requirements checked before
// anything is charged, one charge for two quick starts, unowned heroes and gaps in the gear table.
#include "battle/ProgressionFixture.h"

namespace progtest {
namespace {

// Drives HeroUpgrades through routines on a stepped engine and reads the outcome from the account,
// the hero record, the log and the fixture's counters. A test sets balances, rank and trophies
// first, then starts an upgrade, whose opening part runs at once up to its wait. A handle that has
// already stopped at that point means the upgrade was refused; otherwise Wait steps frames past
// the effect and the final state is checked. SetMoney also zeroes the save counter, so it has to
// come before the action being measured. Star promotion runs as a plain call, on the hero of the
// controlled unit.
class HeroUpgradesTest : public ProgressionTest {
protected:
    // Starts inactive, so an active effect seen later can only have been switched on by the
    // routine.
    eng::Ref<eng::GameObject> Effect() {
        eng::GameObject* fx = engine.Create("fx");
        fx->SetActive(false);
        return eng::Ref<eng::GameObject>(fx);
    }
    eng::RoutineHandle Buy(int slot, eng::Ref<eng::GameObject> fx = {}) {
        return host->StartRoutine(upgrades->BuyTrophy(TheHero(), slot, fx));
    }
    eng::RoutineHandle Promote() { return host->StartRoutine(upgrades->PromoteHero(TheHero(), {})); }
    bool HasItem(int slot) { return TheHero()->ItemAt(slot) != nullptr; }
};

TEST_F(HeroUpgradesTest, BuyingATrophyChargesItsPriceAfterTheEffect) {
    SetMoney(120, 0, 0);
    auto fx = Effect();
    auto run = Buy(2, fx);
    EXPECT_TRUE(fx->ActiveSelf());  // the effect plays during the wait
    EXPECT_EQ(acc.Data->money, 120);
    EXPECT_TRUE(Logged("Buy 46-2"));
    Wait(0.6f);
    EXPECT_FALSE(host->IsRunning(run));
    EXPECT_FALSE(fx->ActiveSelf());
    // The price is 50 for each gear in the fixture: 120 - 50 = 70.
    EXPECT_EQ(acc.Data->money, 70);
    ASSERT_TRUE(HasItem(2));
    // At rank 1, slot 2 holds gear 100 + 1 * 10 + 2 = 112.
    EXPECT_EQ(TheHero()->ItemAt(2)->itemid, GearOf(1, 2));
    EXPECT_EQ(respawned, std::vector<int>{kHeroId});
    EXPECT_EQ(refreshes, 1);
    EXPECT_GE(store->saves, 1);
}

TEST_F(HeroUpgradesTest, AFilledSlotIsNotBoughtAgain) {
    SetMoney(500, 0, 0);
    // Fill writes straight into the record without charging or saving, so the checks below measure
    // Buy alone.
    Fill({1});
    auto run = Buy(1);
    EXPECT_FALSE(host->IsRunning(run));  // no wait
    EXPECT_EQ(acc.Data->money, 500);
    EXPECT_EQ(store->saves, 0);
    EXPECT_EQ(HeroData().items->size(), 1u);
}

TEST_F(HeroUpgradesTest, TwoQuickPurchasesOfOneSlotChargeOnce) {
    SetMoney(500, 0, 0);
    Buy(3);
    // The first purchase is still waiting: nothing is charged and slot 3 is still empty, so
    // neither gold nor the slot check could refuse this one. The busy state has to.
    auto second = Buy(3);
    EXPECT_FALSE(host->IsRunning(second));
    EXPECT_TRUE(Logged("ignored"));
    Wait(0.6f);
    EXPECT_EQ(acc.Data->money, 450);
    EXPECT_EQ(HeroData().items->size(), 1u);
    EXPECT_FALSE(upgrades->Busy());
    Buy(4);  // once the first is done, the next purchase goes through
    Wait(0.6f);
    EXPECT_EQ(acc.Data->money, 400);
}

TEST_F(HeroUpgradesTest, TooLittleGoldBuysNothing) {
    // One below the price of 50.
    SetMoney(49, 0, 0);
    Buy(0);
    Wait(0.6f);
    EXPECT_EQ(acc.Data->money, 49);
    EXPECT_FALSE(HasItem(0));
    EXPECT_TRUE(respawned.empty());
    EXPECT_EQ(tips.size(), 1u);
}

TEST_F(HeroUpgradesTest, AnUnmetLevelRequirementChargesNothingButRefreshesAndSaves) {
    SetMoney(500, 0, 0);
    HeroData().rank = 3;  // slot 4 needs level 8 at rank 3
    auto run = Buy(4);
    EXPECT_FALSE(host->IsRunning(run));
    EXPECT_EQ(acc.Data->money, 500);
    EXPECT_FALSE(HasItem(4));
    EXPECT_EQ(refreshes, 1);
    // The refused purchase itself saves once, since SetMoney had reset the counter.
    EXPECT_EQ(store->saves, 1);
    // Exactly the required level is enough.
    HeroData().level = 8;
    Buy(4);
    Wait(0.6f);
    EXPECT_TRUE(HasItem(4));
}

TEST_F(HeroUpgradesTest, SlotsWithoutGearBuyNothingAndSaySo) {
    SetMoney(500, 0, 0);
    struct Case {
        int rank, slot;
    } cases[] = {{2, 5}, {4, 3}, {1, 6}, {1, -1}};  // id 0, id missing from the gear table, no such slot
    for (auto c : cases) {
        // Without this, a line logged by an earlier case would satisfy the check of a later one.
        log.clear();
        HeroData().rank = c.rank;
        auto run = Buy(c.slot);
        EXPECT_FALSE(host->IsRunning(run));
        EXPECT_TRUE(Logged("nothing is bought")) << c.rank << "/" << c.slot;
    }
    EXPECT_EQ(acc.Data->money, 500);
    EXPECT_TRUE(HeroData().items->empty());
}

TEST_F(HeroUpgradesTest, PromotionCostsTenGemsPerRankAndEmptiesTheTrophies) {
    SetMoney(0, 100, 0);
    HeroData().rank = 3;
    FillAll();
    Promote();
    // 100 - 3 * 10 = 70. Gems go before the wait, whereas a trophy's gold goes after it.
    EXPECT_EQ(acc.Data->gem, 70);
    EXPECT_EQ(HeroData().rank, 3);  // the change comes after the effect
    Wait(0.6f);
    EXPECT_EQ(HeroData().rank, 4);
    EXPECT_TRUE(HeroData().items->empty());
    EXPECT_EQ(respawned, std::vector<int>{kHeroId});
    EXPECT_TRUE(Logged("PromoteHero 46"));
    EXPECT_TRUE(Logged("Promoted to 4"));
}

TEST_F(HeroUpgradesTest, PromotionRequirementsAreCheckedBeforeTheGemsAreSpent) {
    SetMoney(0, 1000, 0);
    // Rank 5 costs 50 gems and 1000 are there, so only the empty slot can refuse.
    HeroData().rank = 5;
    Fill({0, 1, 2, 3, 4});  // slot 5 empty
    auto run = Promote();
    EXPECT_FALSE(host->IsRunning(run));
    EXPECT_EQ(acc.Data->gem, 1000);
    Wait(0.6f);
    EXPECT_EQ(HeroData().rank, 5);

    HeroData().rank = 14;  // full quality
    // Adds to the five entries left from above, so slots 0 to 4 are listed twice; what counts is
    // that slot 5 is now filled and only the rank can refuse.
    FillAll();
    run = Promote();
    EXPECT_FALSE(host->IsRunning(run));
    EXPECT_EQ(acc.Data->gem, 1000);
    Wait(0.6f);
    EXPECT_EQ(HeroData().rank, 14);
    EXPECT_TRUE(respawned.empty());
}

TEST_F(HeroUpgradesTest, TooFewGemsPromoteNothing) {
    // One gem short of the 30 that rank 3 costs.
    SetMoney(0, 29, 0);
    HeroData().rank = 3;
    FillAll();
    Promote();
    Wait(0.6f);
    EXPECT_EQ(acc.Data->gem, 29);
    EXPECT_EQ(HeroData().rank, 3);
    EXPECT_EQ(HeroData().items->size(), 6u);
    EXPECT_TRUE(Logged("Not enougth gems to PromoteHero 46"));
}

TEST_F(HeroUpgradesTest, TwoQuickPromotionsChargeOnceAndRaiseTheRankOnce) {
    SetMoney(0, 100, 0);
    HeroData().rank = 3;
    FillAll();
    Promote();
    Promote();
    Wait(0.6f);
    // Rank 4 would cost 40 and 70 gems remain, so it is the missing trophies that refuse this one.
    Promote();  // the trophies are gone now
    Wait(0.6f);
    EXPECT_EQ(acc.Data->gem, 70);
    EXPECT_EQ(HeroData().rank, 4);
}

TEST_F(HeroUpgradesTest, AnUpgradeEndedWithItsObjectDoesNotBlockTheNext) {
    SetMoney(500, 0, 0);
    Buy(0);
    host->gameObject().SetActive(false);  // ends the routine during its wait
    host->gameObject().SetActive(true);
    // The routine never reached its end, yet the busy state must be released, or every later
    // upgrade would be ignored.
    EXPECT_FALSE(upgrades->Busy());
    Buy(1);
    Wait(0.6f);
    EXPECT_TRUE(HasItem(1));
    // The interrupted purchase is dropped, not resumed when the object is active again.
    EXPECT_FALSE(HasItem(0));
}

TEST_F(HeroUpgradesTest, SlotRuleFromRankTwelveLetsSlotZeroStayEmpty) {
    // Up to rank 11 all six slots must be filled; from 12 on slot 0 may be empty, but no other.
    struct Case {
        int rank;
        int emptySlot;  // -1: none
        bool allowed;
    } cases[] = {{11, -1, true}, {11, 0, false}, {12, 0, true}, {12, 3, false}, {20, 0, true}, {12, -1, true}};
    for (auto c : cases) {
        std::vector<bool> filled(6, true);
        if (c.emptySlot >= 0) filled[static_cast<std::size_t>(c.emptySlot)] = false;
        EXPECT_EQ(HeroUpgrades::HasRequiredTrophies(c.rank, filled), c.allowed) << c.rank << "/" << c.emptySlot;
    }
    SetMoney(0, 1000, 0);
    HeroData().rank = 12;
    Fill({1, 2, 3, 4, 5});
    Promote();
    Wait(0.6f);
    EXPECT_EQ(HeroData().rank, 13);
    // 1000 - 12 * 10 = 880.
    EXPECT_EQ(acc.Data->gem, 880);
}

class StarPromotionTest : public HeroUpgradesTest {
protected:
    void SetUp() override {
        // Must run first: it creates the upgrades object whose hook is set below.
        HeroUpgradesTest::SetUp();
        unit = engine.Create("unit")->AddComponent<Role>();
        unit->Hero.tid = kHeroId;
        upgrades->Hooks.controlledUnit = [this] { return unit; };
    }
    Role* unit = nullptr;
};

TEST_F(StarPromotionTest, StarsCostTenRunesEachUpToSeventy) {
    SetMoney(0, 0, 1000);
    HeroData().stars = 69;
    upgrades->PromoteHeroStars();
    EXPECT_EQ(HeroData().stars, 70);
    // The price follows the stars held before the promotion: 1000 - 69 * 10 = 310.
    EXPECT_EQ(acc.Data->rune, 310);
    EXPECT_TRUE(Logged("PromotedStar to 70"));
    EXPECT_EQ(respawned.size(), 1u);
    // 310 runes would not pay for another star either, so the log line is what proves the cap
    // refused it.
    upgrades->PromoteHeroStars();
    EXPECT_EQ(HeroData().stars, 70);
    EXPECT_EQ(acc.Data->rune, 310);
    EXPECT_TRUE(Logged("Already max 70 PromoteHeroStars 46"));
}

TEST_F(StarPromotionTest, TooFewRunesChangeNothing) {
    // Two stars cost 20 runes, one more than this.
    SetMoney(0, 0, 19);
    HeroData().stars = 2;
    upgrades->PromoteHeroStars();
    EXPECT_EQ(HeroData().stars, 2);
    EXPECT_EQ(acc.Data->rune, 19);
    EXPECT_TRUE(Logged("Not enougth runes to PromoteHeroStars 46"));
    EXPECT_TRUE(respawned.empty());
}

TEST_F(StarPromotionTest, AnUnownedHeroIsNotUpgraded) {
    SetMoney(500, 500, 500);
    unit->Hero.tid = kOtherId;  // a placeholder of the hero row
    upgrades->PromoteHeroStars();
    EXPECT_TRUE(Logged("hero 33 is not owned"));
    auto buy = host->StartRoutine(upgrades->BuyTrophy(upgrades->FindHero(kOtherId), 0, {}));
    Common::Hero stray = GameMaster::CreateHero(kOtherId, 1, 1, 1);  // a record outside the account
    // With all six trophies and enough gems, only the missing ownership can stop the promotion.
    for (int slot = 0; slot < 6; ++slot) stray.items->push_back({slot, GearOf(1, slot), 0});
    auto promote = host->StartRoutine(upgrades->PromoteHero(std::make_shared<Hero>(stray), {}));
    EXPECT_FALSE(host->IsRunning(buy));
    EXPECT_FALSE(host->IsRunning(promote));
    // With no controlled unit there is no hero to promote, and the call must change nothing.
    upgrades->Hooks.controlledUnit = [] { return nullptr; };
    upgrades->PromoteHeroStars();
    EXPECT_EQ(acc.Data->money, 500);
    EXPECT_EQ(acc.Data->gem, 500);
    EXPECT_EQ(acc.Data->rune, 500);
    EXPECT_TRUE(respawned.empty());
    EXPECT_EQ(store->saves, 0);
}

} // namespace
} // namespace progtest
