// The trophy panel (red dot, promote button and tooltip by rank, slots and gems) and the level
// display (text, bar, a level without a requirement).
#include "battle/HeroLevelExp.h"
#include "battle/HeroTrophies.h"
#include "battle/ProgressionFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace progtest {
namespace {

// A slot of the trophy screen as the panel sees it.
struct FakeSlot : eng::Component, ITrophySlot {
    // The starting -1 values mark a slot that Init has not reached, so a test reading one can tell
    // a skipped slot from gear 0 or index 0.
    std::int32_t gearId = -1;
    bool grey = false;
    std::shared_ptr<Hero> hero;
    int index = -1;
    // Nothing is drawn here; the arguments are kept so that a test can compare what the panel
    // handed to each slot.
    void Init(std::int32_t id, bool isGrey, std::shared_ptr<Hero> h, std::int32_t i) override {
        gearId = id;
        grey = isGrey;
        hero = std::move(h);
        index = i;
    }
    // The panel's grey flag is the inverse of the filled flag the rule takes, hence the negation.
    // The hero is null for a unit the account does not own, and the rule must then answer false.
    bool CanBuy() const override { return TrophyCanBeBought(gearId, !grey, hero.get()); }
    eng::GameObject* Effect() const override { return nullptr; }
};

// Wires a real HeroTrophies to six fake slots, a real button and two labels. A test sets rank,
// trophies and gems on the account first, then calls Rebuild, which runs the panel's Init; the
// results are read from the panel, the widgets and the slots.
class HeroPanelsTest : public ProgressionTest {
protected:
    void SetUp() override {
        ProgressionTest::SetUp();
        panel = engine.Create("panel")->AddComponent<HeroTrophies>();
        panel->account = &acc;
        panel->upgrades = upgrades.get();
        for (int i = 0; i < 6; ++i) {
            slots.push_back(engine.Create("slot" + std::to_string(i))->AddComponent<FakeSlot>());
            // The panel receives the game objects while the fixture keeps typed pointers in the
            // same order, so slots[i] is always the panel's trophy i.
            panel->trophies.emplace_back(&slots.back()->gameObject());
        }
        button = engine.Create("promote")->AddComponent<eng::Button>();
        caption = engine.Create("caption")->AddComponent<eng::Label>();
        tooltip = engine.Create("tooltip")->AddComponent<eng::Label>();
        panel->promoteButton = eng::Ref<eng::Button>(button);
        panel->promoteButtonText = eng::Ref<eng::Label>(caption);
        panel->promoteTooltip = eng::Ref<eng::Label>(tooltip);
        unit = engine.Create("unit")->AddComponent<Role>();
        // One step runs after all references are set and before the first Init, so the components
        // never meet a half-wired panel.
        engine.Frame(eng::kFixedStep);
    }
    // The controlled unit as the battle builds it from the owned hero.
    void Rebuild(int tid = kHeroId) {
        unit->Hero = tid == kHeroId ? HeroData() : GameMaster::CreateHero(tid, 1, 1, 1);
        // The row is looked up by the rank the unit has now, so a rank changed later needs another
        // Rebuild. It is copied into a member because the unit keeps its address after this method
        // returns; a local would dangle.
        gearRow = DataManager::Instance().RoleGears().get(tid)->at(unit->Hero.rank);
        unit->GearData = &gearRow;
        panel->Init(unit);
    }

    HeroTrophies* panel = nullptr;
    std::vector<FakeSlot*> slots;
    eng::Button* button = nullptr;
    eng::Label* caption = nullptr;
    eng::Label* tooltip = nullptr;
    Role* unit = nullptr;
    RoleGearData gearRow;
};

// With slots 1 and 4 filled, those two must be lit and the other four grey. The gear must be that
// of rank 3, and all six slots must share the account's own hero object, not a copy.
TEST_F(HeroPanelsTest, SlotsGetTheRankGearAndOwnership) {
    HeroData().rank = 3;
    Fill({1, 4});
    Rebuild();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(slots[i]->gearId, GearOf(3, i));
        EXPECT_EQ(slots[i]->index, i);
        EXPECT_EQ(slots[i]->grey, i != 1 && i != 4);
        EXPECT_EQ(slots[i]->hero, TheHero());
    }
    EXPECT_TRUE(panel->redDot);  // slot 0 can be bought, though there are no gems for a promotion
}

// In these rows a promotion costs ten gems per rank: 30 at rank 3, 50 at rank 5, 120 at rank 12.
// canPromote depends on rank and trophies alone, while the button also needs the gems, so 29 gems
// at rank 3 give canPromote without a usable button. At rank 12 an empty slot 0 does not block the
// promotion, but an empty slot 2 does.
TEST_F(HeroPanelsTest, PromoteButtonFollowsTrophiesRankAndGems) {
    struct Case {
        const char* what;
        int rank;
        std::vector<int> filled;
        int gems;
        bool canPromote, interactable, tooltipShown, redDot;
        std::string caption;
    } cases[] = {
        {"complete, gems enough", 3, {0, 1, 2, 3, 4, 5}, 30, true, true, false, true, "30"},
        {"complete, too few gems", 3, {0, 1, 2, 3, 4, 5}, 29, true, false, false, false, "<color=#FF0000>30</color>"},
        {"rank 5, one slot empty", 5, {0, 1, 2, 3, 4}, 100, false, false, true, true, "50"},
        // too few gems for a promotion leave the dot of a trophy that can be bought
        {"rank 5, one slot empty, no gems", 5, {0, 1, 2, 3, 4}, 0, false, false, true, true, "<color=#FF0000>50</color>"},
        {"rank 12, slot 0 empty", 12, {1, 2, 3, 4, 5}, 120, true, true, false, true, "120"},
        {"rank 12, slot 2 empty", 12, {0, 1, 3, 4, 5}, 500, false, false, true, true, "120"},
    };
    LocalizationManager::Instance().Dict["KEY.HeroPromote"] = "Promote";  // the en-US text
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeroData().rank = c.rank;
        // The cases share one hero, so trophies of the previous case must go before the new ones
        // are filled in.
        HeroData().items->clear();
        Fill(c.filled);
        // The gems are written directly, without AddGem, so the state checked below comes from
        // Init alone and not from a change notice.
        acc.Data->gem = c.gems;
        Rebuild();
        EXPECT_EQ(panel->canPromote, c.canPromote);
        EXPECT_EQ(button->interactable, c.interactable);
        EXPECT_TRUE(button->gameObject().ActiveSelf());
        EXPECT_EQ(tooltip->gameObject().ActiveSelf(), c.tooltipShown);
        EXPECT_EQ(panel->redDot, c.redDot);
        EXPECT_EQ(caption->text(), std::string(HeroTrophies::kPromoteText) + c.caption);
    }
}

// There is no Rebuild after AddGem: the panel itself has to react to the change. 10 + 20 gives
// exactly the 30 gems rank 3 costs, so the boundary counts as enough.
TEST_F(HeroPanelsTest, GemChangesUpdateTheButton) {
    HeroData().rank = 3;
    FillAll();
    SetMoney(0, 10, 0);
    Rebuild();
    EXPECT_FALSE(button->interactable);
    acc.AddGem(20);
    EXPECT_TRUE(button->interactable);
    EXPECT_TRUE(panel->redDot);
}

TEST_F(HeroPanelsTest, FullQualityAndUnownedHeroesGetNoButton) {
    HeroData().rank = 14;
    // Plenty of gems, so that the missing button can only come from the rank.
    acc.Data->gem = 1000;
    Rebuild();
    EXPECT_FALSE(button->gameObject().ActiveSelf());
    EXPECT_FALSE(panel->canPromote);
    EXPECT_FALSE(panel->redDot);

    // The same panel is initialised again, so the hero of the previous Init must be dropped; a
    // kept one would let Promote below spend the account's gems.
    Rebuild(kOtherId);  // a placeholder the account does not own
    EXPECT_EQ(panel->hero, nullptr);
    EXPECT_FALSE(button->gameObject().ActiveSelf());
    EXPECT_FALSE(panel->redDot);
    EXPECT_FALSE(slots[0]->CanBuy());
    panel->PromoteButtonUpdate(1000);  // nothing to update without a hero
    panel->Promote();
    EXPECT_EQ(acc.Data->gem, 1000);
}

// Both clicks come before any time passes, and 100 gems would pay for more than one promotion, so
// money is not what stops the second. One promotion leaves 100 - 30 = 70.
TEST_F(HeroPanelsTest, TheClickPromotesOnce) {
    HeroData().rank = 3;
    FillAll();
    SetMoney(0, 100, 0);
    Rebuild();
    button->onClick.Invoke();
    button->onClick.Invoke();
    // The checks wait so that a promotion finishing late, or a second one, would show in the rank
    // and the gems.
    Wait(0.6f);
    EXPECT_EQ(HeroData().rank, 4);
    EXPECT_EQ(acc.Data->gem, 70);
}

class LevelDisplayTest : public ProgressionTest {};

// The fill is cut to whole percents, not rounded: 33/120 is 0.275 and gives 0.27. Experience above
// the requirement is clamped in both the bar and the text, so 150 of 100 reads 100/100. Without a
// positive requirement the experience is shown as it is.
TEST_F(LevelDisplayTest, BarAndTextForTheLevelRequirement) {
    struct Case {
        int exp, need;
        float fill;
        std::string text;
    } cases[] = {
        {0, 100, 0.f, "0/100"},
        {33, 120, 0.27f, "33/120"},  // whole percent steps
        {100, 100, 1.f, "100/100"},
        {150, 100, 1.f, "100/100"},
        {40, 0, 1.f, "40/\u2014"},   // no requirement: a full bar, never a division by zero
        {40, -5, 1.f, "40/\u2014"},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(HeroLevelExp::Fill(c.exp, c.need), c.fill) << c.exp << "/" << c.need;
        EXPECT_EQ(HeroLevelExp::ExpText(c.exp, c.need), c.text);
    }
}

// Level 3 needs 200 experience, so 50 fills a quarter of the bar. The second Init on the same
// display must replace the old text and fill, not keep what level 3 left.
TEST_F(LevelDisplayTest, InitShowsTheLocalizedLevelAndTheBar) {
    LocalizationManager::Instance().Dict["KEY.7829"] = "Lv. {0}";
    auto* display = engine.Create("level")->AddComponent<HeroLevelExp>();
    auto* levelText = engine.Create("lv")->AddComponent<eng::Label>();
    auto* expText = engine.Create("xp")->AddComponent<eng::Label>();
    auto* bar = engine.Create("bar")->AddComponent<eng::Image>();
    display->heroLevelText = eng::Ref<eng::Label>(levelText);
    display->expText = eng::Ref<eng::Label>(expText);
    display->expBar = eng::Ref<eng::Image>(bar);
    Role* unit = engine.Create("unit")->AddComponent<Role>();
    unit->Hero = GameMaster::CreateHero(kHeroId, 1, 3, 1);
    unit->Hero.exp = 50;
    display->Init(unit);
    EXPECT_EQ(levelText->text(), "Lv. 3");
    EXPECT_EQ(expText->text(), "50/200");
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.25f);
    unit->Hero.level = 40;  // beyond the experience table
    display->Init(unit);
    EXPECT_EQ(expText->text(), "50/\u2014");
    EXPECT_FLOAT_EQ(bar->fillAmount, 1.f);
}

} // namespace
} // namespace progtest
