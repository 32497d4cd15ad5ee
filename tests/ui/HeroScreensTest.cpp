// The hero screens on the main scene built from the shipped content, driven as a player drives
// them: the trophy slots of the preparation screen and their "+" marks, the information popup and
// the purchase from its OK button, the promote button's caption and state as the gems change, the
// red dots, and the star screen opened from the preparation screen.
#include "account/Account.h"
#include "app/ScreenTap.h"
#include "battle/HeroTrophies.h"
#include "battle/MainSceneFixture.h"
#include "data/GearData.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/UIEquip.h"
#include "ui/UIEquipInformation.h"
#include "ui/UIStarUpgrade.h"

namespace {

using namespace wg;

// Drives the hero screens of the main scene through the account, the frame loop and taps, then
// reads the widgets back. A scene test first calls BuildWith, or sets prepareAccount and calls
// Build itself, so that hero, items and purses are in place when the screens appear. It then
// changes a purse through account() or taps a control, steps some frames and looks at slots,
// popup, buttons and dots. The helpers reach through gm() on each call and dereference what they
// find, so they work only after a build. The StarRow, EquipmentDescription and EquipmentPrice
// tests need no scene and check text-building functions directly.
class HeroScreens : public wgtest::BattleMaster {
protected:
    // The controlled hero 46 with `level`, `rank`, `stars`, the items of `owned` slots, and the purses.
    void BuildWith(int level, int rank, int stars, std::vector<int> owned, std::int64_t coins, int gems, int runes) {
        // Captures by copy because the hook stays stored after BuildWith returns, when its
        // parameters are gone.
        prepareAccount = [=](Server::User& u) {
            // The choice is kept in the preferences, not in the account, so a value left by an
            // earlier test has to be overwritten here.
            eng::Prefs::SetInt("ChosenHero", 0);  // hero 46 under control
            Common::Hero& h = *u.heroes->front();
            h.level = level;
            h.rank = rank;
            h.stars = stars;
            h.items->clear();
            for (int s : owned) {
                // Slots count from 0 but EquipID counts from 1, so slot 2 takes EquipID(3) of the
                // row for this rank. Without a row the item is still added, with id 0.
                const RoleGearData* row = DataManager::Instance().RoleGears().get(46) ? DataManager::Instance().RoleGears().get(46)->get(rank) : nullptr;
                h.items->push_back({s, row ? row->EquipID(s + 1) : 0, 0});
            }
            u.money = coins;
            u.gem = gems;
            u.rune = runes;
        };
        Build();
        Step(2);
    }
    HeroTrophies& Trophies() { return *gm().uiPrepare->heroTrophies.Get(); }
    // at() throws for a slot outside the list, so a wrong index ends the test instead of reading
    // stray memory.
    UIEquip& Slot(int i) { return *Trophies().trophies.at(static_cast<std::size_t>(i))->GetComponent<UIEquip>(); }
    // Goes by the id the slot holds at this moment, so after a change of rank the same index can
    // give other gear.
    const GearData& GearOf(int i) { return *DataManager::Instance().Gears().get(Slot(i).id); }
    // A null image counts as hidden, and so does one whose own flag is on but whose parent is off.
    bool Shown(const eng::Ref<eng::Image>& img) { return img && img->gameObject().ActiveInHierarchy(); }
    // A finger's tap at the button's centre, through the event system: it must be shown, usable
    // and on top there.
    static void Tap(eng::Button* b) {
        // A failed ASSERT leaves only this function, not the test that called it, so callers still
        // check the effect of the tap.
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(TapControl(&b->gameObject()), TapOutcome::Tapped) << TapOutcomeName(CheckTap(&b->gameObject()));
    }
    UIEquipInformation* OpenPopup(int slot) {
        Tap(Slot(slot).buyButton.Get());
        // No frame is stepped between tap and search, so the popup must exist as soon as the tap
        // returns; null means that none opened.
        return eng::World::FindObjectOfType<UIEquipInformation>();
    }
    bool TrophyDot() {
        const auto& dots = gm().uiPrepare->redDots;
        // Entry 0 belongs to the controlled hero's own trophy panel. A missing list or entry reads
        // as no dot.
        return !dots.empty() && dots[0] && dots[0]->ActiveSelf();
    }
};

TEST_F(HeroScreens, SlotsAreGreyUntilBoughtAndShowPlusWhenCoinsAndLevelAllow) {
    // Level 1 at rank 1: every slot's gear needs level 1; slot 2 is owned.
    BuildWith(1, 1, 1, {2}, 0, 0, 0);
    ASSERT_EQ(Trophies().trophies.size(), 6u);
    const std::int32_t price0 = GearOf(0).BuyPrice;
    struct Case {
        int slot;
        std::int64_t coins;
        bool plus;
    };
    // The first two cases sit on either side of the price: one coin short hides the mark, the
    // exact price shows it. The third shows that a million coins bring no mark to a slot already
    // owned. AddGold takes a difference, so each case adds its target minus the current balance;
    // the second adds just 1.
    for (const Case c : {Case{0, price0 - 1, false}, Case{0, price0, true}, Case{2, 1'000'000, false}}) {
        // Through the account, which raises the coin notification.
        account().AddGold(static_cast<std::int32_t>(c.coins - account().Data->money));
        Step(1);
        EXPECT_EQ(Slot(c.slot).canBeBougth, c.plus) << "slot " << c.slot << " coins " << c.coins;
        EXPECT_EQ(Shown(Slot(c.slot).plus), c.plus) << "slot " << c.slot << " coins " << c.coins;
    }
    // The balance is still a million here, so slot 0 is grey although it could be bought: grey
    // follows ownership, not coins.
    EXPECT_TRUE(Slot(0).gray);
    EXPECT_FALSE(Slot(2).gray);
    EXPECT_EQ(Slot(0).icon->material()->shader, eng::ShaderKind::Grayscale);
    EXPECT_EQ(Slot(2).icon->material()->shader, eng::ShaderKind::Default);
    EXPECT_NE(Slot(0).icon->sprite(), nullptr) << GearOf(0).Icon;
    EXPECT_NE(Slot(0).frame->sprite(), nullptr);

    // A higher level requirement than the hero's hides the "+" whatever the coins.
    BuildWith(1, 2, 1, {}, 1'000'000, 0, 0);
    // Guards the check below: if this gear needed only level 1, a hidden mark would say nothing
    // about the level rule.
    ASSERT_GT(GearOf(0).LevelRequirement, 1);
    EXPECT_FALSE(Slot(0).canBeBougth);
    EXPECT_FALSE(Shown(Slot(0).plus));
}

TEST_F(HeroScreens, SpendingCoinsHidesPlusAndTheRedDotAtOnce) {
    // Slots 0 to 4 are owned, which leaves slot 5 as the one purchase that can light the dot.
    BuildWith(1, 1, 1, {0, 1, 2, 3, 4}, 0, 0, 0);
    const std::int32_t price = GearOf(5).BuyPrice;
    account().AddGold(price);
    Step(1);
    EXPECT_TRUE(Shown(Slot(5).plus));
    EXPECT_FALSE(TrophyDot()) << "the panel's dot is worked out when the screen is refreshed";
    // Init works the dot out again; the coin notification alone has only changed the slot.
    gm().uiPrepare->Init();
    Step(1);
    EXPECT_TRUE(TrophyDot());
    // One coin below the price. No frame is stepped before the next check, so the slot must change
    // inside the AddGold call itself.
    account().AddGold(-1);
    EXPECT_FALSE(Shown(Slot(5).plus)) << "the coin notification updates the slot without a refresh";
    gm().uiPrepare->Init();
    Step(1);
    EXPECT_FALSE(TrophyDot());
}

TEST_F(HeroScreens, PopupShowsRequirementsInTheirColoursAndOkBuys) {
    BuildWith(1, 1, 1, {}, 0, 0, 0);
    // Refers to the gear table's entry, so the same data serves for the price now and for the
    // bought item's id later.
    const GearData& gear = GearOf(1);
    // Too few coins: the price in red, OK not usable; the level is met (green).
    UIEquipInformation* info = OpenPopup(1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->price->color, (eng::Color{1, 0, 0, 1}));
    EXPECT_EQ(info->level->color, (eng::Color{0, 1, 0, 1}));
    EXPECT_FALSE(info->btnOk->interactable);
    EXPECT_EQ(info->price->text(), UIEquipInformation::PriceText(gear.BuyPrice));
    EXPECT_NE(info->stats->text().find(" +"), std::string::npos) << info->stats->text();
    Tap(info->btnCancel.Get());
    Step(1);
    EXPECT_EQ(eng::World::FindObjectOfType<UIEquipInformation>(), nullptr) << "Cancel closes the popup";

    // Enough coins: white price, OK buys through the battle master and closes the popup.
    account().AddGold(gear.BuyPrice + 5);
    info = OpenPopup(1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->price->color, (eng::Color{1, 1, 1, 1}));
    Tap(info->btnOk.Get());
    // The purchase finishes over later frames, so the test steps until the upgrades are idle and
    // fails if they are still busy at the limit of 120.
    ASSERT_TRUE(StepUntil([&] { return !gm().upgrades.Busy(); }, 120));
    Step(2);
    EXPECT_EQ(eng::World::FindObjectOfType<UIEquipInformation>(), nullptr);
    // The purse held the price plus 5, so 5 left over means the price was taken exactly once.
    EXPECT_EQ(account().Data->money, 5);
    const Hero* hero = gm().ControlledHero();
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->ItemAt(1), nullptr);
    EXPECT_EQ(hero->ItemAt(1)->itemid, gear.Item_ID);
    EXPECT_FALSE(Slot(1).gray) << "the screen is refreshed after the purchase";

    // An owned item's popup offers no OK.
    info = OpenPopup(1);
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->btnOk->gameObject().ActiveSelf());
    Tap(info->btnBack.Get());
}

TEST_F(HeroScreens, PromoteButtonFollowsTheGemsAndHidesAtFullQuality) {
    // Rank 7 with its six trophies: 70 gems promote.
    BuildWith(30, 7, 1, {0, 1, 2, 3, 4, 5}, 0, 69, 0);
    eng::Button* button = Trophies().promoteButton.Get();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->gameObject().ActiveSelf());
    // 69 gems against a price of 70, so the button is visible but disabled and the price is
    // wrapped in red markup.
    EXPECT_FALSE(button->interactable);
    EXPECT_NE(Trophies().promoteButtonText->text().find("<color=#FF0000>70</color>"), std::string::npos);
    EXPECT_FALSE(TrophyDot());
    account().AddGem(1);
    Step(1);
    EXPECT_TRUE(button->interactable) << "the gem notification updates the button";
    // Compares the whole caption, which also proves that the red markup is gone once the gems
    // suffice.
    EXPECT_EQ(Trophies().promoteButtonText->text(), std::string(HeroTrophies::kPromoteText) + "70");
    // No Init is needed here: a gem change reaches this dot within a frame, while the coin test
    // above has to refresh the screen first.
    EXPECT_TRUE(TrophyDot());
    Tap(button);
    ASSERT_TRUE(StepUntil([&] { return !gm().upgrades.Busy(); }, 120));
    Step(2);
    EXPECT_EQ(gm().ControlledHero()->HeroData->rank, 8);
    EXPECT_EQ(account().Data->gem, 0);
    EXPECT_TRUE(Slot(0).gray) << "the next rank starts with empty slots";

    // One empty slot below rank 12: the tooltip shows, the button stays disabled with gems.
    BuildWith(30, 5, 1, {0, 1, 2, 3, 4}, 0, 1000, 0);
    // Slot 5 is empty, so even 1000 gems do not enable the button; the full set of trophies is a
    // condition of its own.
    EXPECT_FALSE(Trophies().promoteButton->interactable);
    EXPECT_TRUE(Trophies().promoteTooltip->gameObject().ActiveSelf());

    // Full quality: no button.
    BuildWith(61, 21, 1, {0, 1, 2, 3, 4, 5}, 0, 1000, 0);
    EXPECT_FALSE(Trophies().promoteButton->gameObject().ActiveSelf());
    EXPECT_FALSE(TrophyDot());
}

TEST_F(HeroScreens, ArrowDotsPointAtAnOwnedHeroWithSomethingToBuy) {
    // Hero 33 owned next to 46 in the row; 46 has every trophy of its rank and no gems.
    prepareAccount = [](Server::User& u) {
        Common::Hero& h = *u.heroes->front();
        const RoleGearData* row = DataManager::Instance().RoleGears().get(46)->get(1);
        for (int s = 0; s < 6; ++s) h.items->push_back({s, row->EquipID(s + 1), 0});
        // Second in the list, so this hero has index 1, the one SwitchPlayer is given below.
        u.heroes->push_back(std::make_unique<Common::Hero>(GameMaster::CreateHero(33, 1, 1, 1)));
        u.money = 0;
        u.gem = 0;
    };
    Build();
    Step(2);
    ASSERT_EQ(gm().PlayerRole->ID(), 46);
    const auto& dots = gm().uiPrepare->redDots;
    ASSERT_EQ(dots.size(), 3u);
    // Index 0 is the controlled hero's panel, 1 the arrow to the previous hero and 2 the arrow to
    // the next.
    auto on = [&](std::size_t i) { return dots[i] && dots[i]->ActiveSelf(); };
    EXPECT_FALSE(on(0));
    EXPECT_FALSE(on(2)) << "nothing affordable for hero 33 yet";
    // The gear of hero 33's first slot at rank 1; its exact price is enough to make one trophy
    // affordable.
    const GearData* gear = DataManager::Instance().Gears().get(DataManager::Instance().RoleGears().get(33)->get(1)->EquipID(1));
    ASSERT_NE(gear, nullptr);
    account().AddGold(gear->BuyPrice);
    Step(1);
    EXPECT_TRUE(on(2)) << "the next hero can buy a trophy";
    EXPECT_FALSE(on(1)) << "no hero before the first";
    EXPECT_FALSE(on(0)) << "the controlled hero's slots are all bought";
    // The roles turn round: 33 is now the controlled hero, read from dot 0, and 46 is the previous
    // one, read from dot 1.
    gm().SwitchPlayer(1);
    Step(2);
    EXPECT_EQ(gm().PlayerRole->ID(), 33);
    EXPECT_TRUE(on(0)) << "hero 33's own panel now shows the dot";
    EXPECT_FALSE(on(1)) << "hero 46 has nothing to buy and too few gems to promote";
    // Puts hero 46 back under control for later tests, since the preference outlives this scene.
    eng::Prefs::SetInt("ChosenHero", 0);
}

TEST_F(HeroScreens, BlackHoleClosesAndIsGone) {
    BuildWith(1, 1, 1, {}, 0, 0, 0);
    eng::Ref<eng::GameObject> hole = gm().uiPrepare->blackHole;
    ASSERT_TRUE(hole.Get());
    bool flat = false;
    // The reference reads as null once the object is destroyed, which ends the loop; the limit of
    // 200 stops it if that never happens.
    for (int i = 0; i < 200 && hole.Get(); ++i) {
        // Read before each step, so the zero scale must last until the end of a frame to be
        // noticed.
        if (hole->transform().LocalScale().x == 0) flat = true;
        Step(1);
    }
    EXPECT_TRUE(flat) << "its x scale reaches 0 before it goes";
    EXPECT_FALSE(hole.Get());
    ASSERT_TRUE(gm().uiPrepare->bonfire.Get());
    EXPECT_TRUE(gm().uiPrepare->bonfire->ActiveInHierarchy());
}

TEST(StarRow, SharedRuleForAnyStarCount) {
    struct Case {
        int stars;
        int sprites;
        const char* name;
    };
    // Ten stars fill a tier, and the next one starts a new sprite with a count of one. For 20
    // stars, (20-1)/10 gives Star1 and (20-1)%10+1 gives 10 sprites; 21 gives a single Star2.
    for (const Case c : {Case{1, 1, "Star0"}, Case{10, 10, "Star0"}, Case{11, 1, "Star1"}, Case{20, 10, "Star1"}, Case{21, 1, "Star2"},
                         Case{13, 3, "Star1"}, Case{70, 10, "Star6"}}) {
        const std::string row = UIPrepare::StarsText(c.stars);
        const std::string tag = std::string("<sprite name=\"") + c.name + "\">";
        std::size_t n = 0;
        for (std::size_t at = row.find(tag); at != std::string::npos; at = row.find(tag, at + 1)) ++n;
        EXPECT_EQ(n, static_cast<std::size_t>(c.sprites)) << c.stars << " stars: " << row;
        // The length equals the counted tags alone, so no separator or sprite of another tier can
        // be in the row.
        EXPECT_EQ(row.size(), tag.size() * n) << c.stars << " stars: only " << c.name;
    }
}

TEST_F(HeroScreens, StarScreenShowsPriceAgainstRunesAndPromotes) {
    BuildWith(1, 1, 5, {}, 0, 0, 40);
    // The star row of the preparation screen opens the star screen.
    eng::Transform* row = gm().uiPrepare->transform().Find("HeroPanel/Stars");
    ASSERT_NE(row, nullptr);
    Tap(row->gameObject().GetComponent<eng::Button>());
    Step(1);
    UIStarUpgrade* screen = eng::World::FindObjectOfType<UIStarUpgrade>();
    ASSERT_NE(screen, nullptr);
    // The sixth star costs 50 runes and the purse has 40, so the pair is shown in red.
    EXPECT_EQ(screen->promoteButtonText->text(), UIStarUpgrade::ButtonText(50, 40));
    EXPECT_EQ(screen->promoteButtonText->text(), "<sprite name=\"UpArrow\">Promote     <sprite name=\"Rune\"><color=#FF0000>50/40</color>");
    EXPECT_FALSE(screen->promoteButton->interactable);
    // rfind with position 0 matches only at the very start, so this tests that the text begins
    // with the star row.
    EXPECT_EQ(screen->currentStat->text().rfind(UIPrepare::StarsText(5) + "\r\n", 0), 0u);
    EXPECT_EQ(screen->nextStat->text().rfind(UIPrepare::StarsText(6) + "\r\n", 0), 0u);

    account().AddRune(10);
    // Brings the button up to date with the 50 runes before the tap, which needs it to be usable.
    screen->Refresh();
    Tap(screen->promoteButton.Get());
    // Checked without stepping a frame, so the star must be granted and paid for by the time the
    // tap returns.
    EXPECT_EQ(gm().ControlledHero()->HeroData->stars, 6);
    EXPECT_EQ(account().Data->rune, 0);
    EXPECT_EQ(screen->promoteButtonText->text(), UIStarUpgrade::ButtonText(60, 0)) << "refreshed after the star";
}

TEST_F(HeroScreens, StarScreenAtSeventyStarsIsMaxed) {
    // Runes are plentiful, so the missing button can only come from the star limit.
    BuildWith(1, 1, 70, {}, 0, 0, 100000);
    gm().ShowStarUpgrade();
    Step(1);
    UIStarUpgrade* screen = eng::World::FindObjectOfType<UIStarUpgrade>();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->promoteButton->gameObject().ActiveSelf());
    EXPECT_NE(screen->nextStat->text().find("Maxed"), std::string::npos) << screen->nextStat->text();
}

TEST(EquipmentDescription, StatOrderPercentAndValueFirst) {
    GearData g;
    g.Set(RoleAttribute::Heal, 5);
    g.Set(RoleAttribute::HP, 120);
    // Looks the labels up as the code under test does, so the expectations hold in whichever
    // language is active.
    auto L = [](const char* key) { return LocalizationManager::Instance().GetString(key); };
    // The fixed stat order puts the heal line before the HP line.
    EXPECT_EQ(UIEquipInformation::Description(g), L("KEY.2375") + " +5%\r\n" + L("KEY.2362") + " +120");
    GearData s;
    s.Set(RoleAttribute::SilenceResistRate, 0.25f);
    s.Set(RoleAttribute::Strength, 3);
    // Strength was set last but is listed first, so the order does not follow the calls to Set.
    // The resist rate puts its value before the label, with no plus sign and no scaling to
    // percent.
    EXPECT_EQ(UIEquipInformation::Description(s), L("KEY.968") + " +3\r\n0.25" + L("KEY.4135"));
    EXPECT_EQ(UIEquipInformation::Description(GearData{}), "");
}

TEST(EquipmentPrice, ThousandsSeparators) {
    EXPECT_EQ(UIEquipInformation::PriceText(0), "0");
    // 999 and 1000 are the two sides of the first separator; 1234567 needs two.
    EXPECT_EQ(UIEquipInformation::PriceText(999), "999");
    EXPECT_EQ(UIEquipInformation::PriceText(1000), "1,000");
    EXPECT_EQ(UIEquipInformation::PriceText(21193), "21,193");
    EXPECT_EQ(UIEquipInformation::PriceText(1234567), "1,234,567");
}

} // namespace
