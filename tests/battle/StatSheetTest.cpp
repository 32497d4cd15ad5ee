// Quality tiers (colour, name and step per rank, ranks outside the table) and the stat sheet's
// lines (rounding halves to even, percent, the headline form, lines of zero value dropped), with
// the number texts they are built from.
#include "battle/HeroStats.h"
#include "battle/ProgressionFixture.h"
#include "battle/QualityFlag.h"
#include "battle/TextFormat.h"
#include "engine/ui/Label.h"

namespace progtest {
namespace {

// Replaces the whole dictionary with the few texts the expected strings need. The quality tables
// are reset after that replacement and again before the base fixture is torn down, so each test
// begins and ends with them reset.
class StatSheetTest : public ProgressionTest {
protected:
    void SetUp() override {
        ProgressionTest::SetUp();
        auto& dict = LocalizationManager::Instance().Dict;
        // A key left out here yields an empty text, which the rank 20 case relies on. The blank at
        // the end of "Int growth " is part of the text and shows up inside the colour tag of the
        // expected lines.
        dict = {{"KEY.2696", "White"}, {"KEY.2697", "Green"}, {"KEY.2699", "Purple"}, {"KEY.900046", "Warden"},
                {"KEY.2362", "HP"},    {"KEY.2375", "Healing"}, {"KEY.4135", "Silence Resist"},
                {"KEY.2692", "Int growth "}, {"KEY.2365", "Armor"}, {"KEY.2374", "Mana Cost"}};
        QualityFlag::ResetTables();
    }
    void TearDown() override {
        QualityFlag::ResetTables();
        ProgressionTest::TearDown();
    }
};

TEST_F(StatSheetTest, QualityColoursNamesAndTiersByRank) {
    QualityFlag flag;
    // tier and step are what the two index methods return for the rank. The blank before the step
    // matters in name: the Green text has one, the Purple text has none.
    struct Case {
        int rank;
        const char* color;
        const char* name;
        int tier, step;
    } cases[] = {
        {3, "#00ff00ff", "Green +1", 1, 1},
        {8, "#ff80ffff", "Purple+1", 3, 1},
        {9, "#ff80ffff", "Purple+2", 3, 2},
        {0, "#fefbf1ff", "White", 0, 0},   // outside the table: rank 1
        {22, "#fefbf1ff", "White", 0, 0},
        {20, "#f2c425", "", 6, 0},         // the top tier's name has no text here
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QualityFlag::GetHeroRankColor(c.rank), c.color) << c.rank;
        EXPECT_EQ(QualityFlag::GetHeroRankName(c.rank), c.name) << c.rank;
        EXPECT_EQ(flag.GetHeroRankColorIndex(c.rank), c.tier) << c.rank;
        EXPECT_EQ(flag.GetHeroRankStar(c.rank), c.step) << c.rank;
    }
    // The hero's name carries only the step, not the tier's name: rank 9 is step 2, so " +2" is
    // added, inside the tier's colour when colouring is asked for. Rank 22 falls back to rank 1,
    // whose step is 0, and gets no suffix.
    EXPECT_EQ(flag.GetHeroName(9, "KEY.900046", true), "Warden<color=#ff80ffff> +2</color>");
    EXPECT_EQ(flag.GetHeroName(9, "KEY.900046", false), "Warden +2");
    EXPECT_EQ(flag.GetHeroName(22, "KEY.900046", true), "Warden");

    auto* label = engine.Create("name")->AddComponent<eng::Label>();
    // The label has to be bound before Init, which writes the coloured form of the name into it.
    flag.nameText = eng::Ref<eng::Label>(label);
    flag.Init("KEY.900046", 3);
    EXPECT_EQ(label->text(), "Warden<color=#00ff00ff> +1</color>");
}

TEST_F(StatSheetTest, CloneTextLines) {
    struct Case {
        // v1 is the main value and v2 the addition shown after it. In the ordinary form both are
        // rounded, so 10.6 and 4.5 become 11 and 4; a negative addition is written with its sign
        // set apart, -20.5 giving " - 20". The headline form puts the value before the name, keeps
        // 0.25 unrounded and shows the addition as a percentage. The growth line is red and keeps
        // 1.25 as it is. With both values zero the result is empty, in either form.
        float v1, v2;
        const char* key;
        bool percent, headline;
        std::string want;
    } cases[] = {
        {234.5f, 0, "KEY.2362", false, false, "<color=yellow>HP</color>  <color=white>234</color>"},
        {235.5f, 0, "KEY.2362", false, false, "<color=yellow>HP</color>  <color=white>236</color>"},
        {12.4f, 0, "KEY.2375", true, false, "<color=yellow>Healing</color>  <color=white>12 %</color>"},
        {0.25f, 0, "KEY.4135", false, true, "<color=white>0.25</color><color=yellow>Silence Resist</color>"},
        {2, 3, "KEY.4135", false, true,
         "<color=white>2</color><color=yellow>Silence Resist</color> <color=#7CFC00>+ 3%</color>"},
        {100, -20.5f, "KEY.2365", false, false,
         "<color=yellow>Armor</color>  <color=white>100</color><color=#7CFC00> - 20</color>"},
        {10.6f, 4.5f, "KEY.2374", true, false,
         "<color=yellow>Mana Cost</color>  <color=white>11 %</color><color=#7CFC00> + 4 %</color>"},
        {1.25f, 0, "KEY.2692", false, false, "<color=red>Int growth </color><color=white>1.25</color>"},
        {0, 0, "KEY.2362", false, false, ""},
        {0, 0, "KEY.4135", false, true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HeroStats::cloneText(c.v1, c.v2, c.key, c.percent, c.headline), c.want) << c.key << " " << c.v1;
}

TEST_F(StatSheetTest, SheetDropsZeroLinesAndEndsEachLine) {
    Role* unit = engine.Create("unit")->AddComponent<Role>();
    // The last argument is the star count of 2 that the growth line is multiplied by.
    unit->Hero = GameMaster::CreateHero(kHeroId, 1, 1, 2);
    // 0.125 and its double have exact float values, so the product is exactly 0.25 and the
    // rounding below meets a true half.
    unit->Data.Set(RoleAttributes::GetPSNameField(ToIndex(RoleAttribute::Intelligence), 1), 0.125f);
    // These four values and the growth are what the sheet has to show; attributes left at zero
    // must add no line, not even an empty one.
    unit->Attributes.SetHP(234.5f);
    unit->Attributes.SetArmor(7);
    unit->Attributes.SetSilenceResistRate(0.25f);
    unit->Attributes.SetHeal(12.4f);
    auto* first = engine.Create("c1")->AddComponent<eng::Label>();
    auto* second = engine.Create("c2")->AddComponent<eng::Label>();
    HeroStats stats;
    // Both labels are bound before Init, since it fills the two columns in one call.
    stats.statsText = eng::Ref<eng::Label>(first);
    stats.statsText2 = eng::Ref<eng::Label>(second);
    stats.Init(unit);
    // Growth 0.125 per star at 2 stars is 0.25, to one decimal with halves to even 0.2.
    EXPECT_EQ(first->text(),
              "<color=red>Int growth </color><color=white>0.2</color>\r\n"
              "<color=yellow>HP</color>  <color=white>234</color>\r\n");
    // Each line ends in a line break, the last one too. Silence Resist appears in the headline
    // form, value first and unrounded, while Healing is rounded and shown in percent.
    EXPECT_EQ(second->text(),
              "<color=yellow>Armor</color>  <color=white>7</color>\r\n"
              "<color=white>0.25</color><color=yellow>Silence Resist</color>\r\n"
              "<color=yellow>Healing</color>  <color=white>12 %</color>\r\n");
}

// Plain notation holds for 100000 and 0.0001, while 1.5e15 and 0.000001 switch to an exponent with
// a sign and at least two digits. Negative zero loses its sign.
TEST(TextFormatTest, NumbersRoundingAndPlaceholders) {
    struct Case {
        double v;
        const char* want;
    } numbers[] = {{234, "234"}, {0.25, "0.25"}, {100000, "100000"}, {-3.5, "-3.5"}, {-0.0, "0"},
                   {1e20, "1E+20"}, {0.000001, "1E-06"}, {0.0001, "0.0001"}, {1.5e15, "1.5E+15"}};
    for (const auto& n : numbers) EXPECT_EQ(NumberText(n.v), n.want) << n.v;
    // Widened to double, 0.1f is about 0.100000001490116, so going through the double would print
    // those extra digits.
    EXPECT_EQ(NumberText(0.1f), "0.1");  // a float's own shortest text, not its double's
    struct Round {
        // Halves go to the even neighbour on both sides of zero: 234.5 gives 234 and 235.5 gives
        // 236, -2.5 gives -2 and -3.5 gives -4.
        double v, want;
    } rounds[] = {{234.5, 234}, {235.5, 236}, {-2.5, -2}, {-3.5, -4}, {12.4, 12}, {0.5, 0}, {1.5, 2}};
    for (const auto& r : rounds) EXPECT_EQ(RoundHalfEven(r.v), r.want) << r.v;
    // One decimal: 0.25 is 2.5 tenths, which rounds to the even 2 tenths.
    EXPECT_DOUBLE_EQ(RoundHalfEven(0.25, 1), 0.2);
    // Placeholders are filled by index, not by position, and one without an argument stays in the
    // text as written.
    EXPECT_EQ(FormatText("{1} of {0} {2}", {"a", "b"}), "b of a {2}");
}

} // namespace
} // namespace progtest
