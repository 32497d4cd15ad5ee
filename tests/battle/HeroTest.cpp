// The hero wrapper's table answers: experience with carry-over and the team-level cap, the gear a
// slot takes at the current rank, full quality.
#include "battle/ProgressionFixture.h"

namespace progtest {
namespace {

using HeroTest = ProgressionTest;

TEST_F(HeroTest, AddExpCarriesOverAndStopsAtTheCap) {
    // Requirements: level 1: 100, 2: 120, 3: 200, n: n*100-100; team level 5 allows level 10;
    // team level 7 has no record, so it is its own cap.
    struct Case {
        int level, exp, gain, team;
        int wantLevel, wantExp;
        bool wantCapped;
    } cases[] = {
        {1, 0, 100, 5, 1, 100, false},   // reaching the requirement is not enough
        {1, 0, 101, 5, 2, 1, false},     // passing it levels up with the rest
        {1, 0, 250, 5, 3, 30, false},    // two levels, the rest carries over
        {10, 0, 5000, 5, 10, 900, true}, // at the cap the bar is held full
        {9, 700, 2000, 5, 10, 900, true},
        {6, 0, 100000, 7, 7, 600, true}, // no team record: the team level caps
        {12, 0, 5000, 99, 13, 3900, true},  // level 13 has no experience record
        {1, 50, -20, 5, 1, 50, false},   // a negative amount adds nothing
    };
    for (const auto& c : cases) {
        Common::Hero h = GameMaster::CreateHero(kHeroId, 1, c.level, 1);
        h.exp = c.exp;
        Hero w(h);
        SCOPED_TRACE("level " + std::to_string(c.level) + " gain " + std::to_string(c.gain));
        EXPECT_EQ(w.AddExp(c.gain, c.team), c.wantCapped);
        EXPECT_EQ(h.level, c.wantLevel);
        EXPECT_EQ(h.exp, c.wantExp);
    }
}

TEST_F(HeroTest, ExpectEquipFollowsTheRankAndRefusesOtherPositions) {
    Common::Hero& h = HeroData();
    Hero w(h);
    h.rank = 3;
    for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(w.ExpectEquip(slot), GearOf(3, slot));
    EXPECT_EQ(w.ExpectEquip(6), 0);
    EXPECT_EQ(w.ExpectEquip(-1), 0);
    h.rank = 2;
    EXPECT_EQ(w.ExpectEquip(5), 0);  // no gear in this slot at this rank
    h.rank = 15;
    EXPECT_EQ(w.ExpectEquip(0), 0);  // no gear row for the rank
    h.tid = 999;
    h.rank = 1;
    EXPECT_EQ(w.ExpectEquip(0), 0);  // no gear rows for the hero
}

TEST_F(HeroTest, FullQualityIsTheLastQualityRow) {
    Common::Hero& h = HeroData();
    Hero w(h);
    h.rank = 13;
    EXPECT_FALSE(w.isFullQuality());
    h.rank = 14;
    EXPECT_TRUE(w.isFullQuality());
    h.tid = 999;  // no rows: nothing to promote to
    EXPECT_TRUE(w.isFullQuality());
}

} // namespace
} // namespace progtest
