// Wave compilation on small hand-made tables: grouping by key levels, running wave numbers,
// difficulties, monster factors and drops, stage numbering, file order, the data errors; and the
// shipped content compiled by the game's code and by the tables tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/DataManager.h"
#include "runtime/InitGameData.h"
#include "waves/WaveCompiler.h"

using namespace wg;
using Common::Reward;
using Common::REWARD_TYPE;
namespace fs = std::filesystem;

namespace {

// A campaign built by hand: chapter map entries, levels and their rounds.
struct Tables {
    // Insertion order is part of the input. The stage order test adds chapters 3, 1, 2 and expects
    // the groups in that same order, so a table that sorted its keys would break it.
    LevelMapTable maps;
    LevelTable levels;
    CombatConfigTable rounds;

    // A level with `roundCount` rounds of `grunts` ordinary monsters (ids 101, 102, ...).
    LevelData& Level(int id, bool key, int roundCount = 1, int grunts = 2) {
        LevelData& l = levels[id];
        l.KeyLevel = key;
        l.LevelName = "name." + std::to_string(id);
        l.description = "desc." + std::to_string(id);
        l.ExpReward = id % 100;
        // Indexing creates the round table even when roundCount is 0. That gives a level with an
        // empty round table, which compiles to no waves, as opposed to a level absent from
        // CombatConfig, which is a data error.
        auto& rs = rounds[id];
        for (int r = 1; r <= roundCount; ++r) {
            CombatConfigData& q = rs[r];
            q.BackgroundPic = "Backgrounds/bg_" + std::to_string(id);
            // Fills slots from 1 upwards, so grunts may be at most 5. The later slots keep their
            // default values.
            for (int s = 1; s <= grunts; ++s) SetSlot(q, s, 100 + s, 1);
        }
        return l;
    }
    // Slots count from 1, as in the column names, and must lie in 1..5 because the number indexes
    // the arrays below without a check. All five columns of the slot are overwritten, so a call
    // that leaves out stars, mp or money resets them to 1, 0 and 0.
    static void SetSlot(CombatConfigData& q, int slot, int id, int level, int stars = 1, int mp = 0, int money = 0) {
        // The row has separate columns per slot instead of an array; these pointer tables let a
        // slot number pick the column. Slot 4, for example, writes through ids[3] to Monster4ID.
        int* ids[] = {&q.Monster1ID, &q.Monster2ID, &q.Monster3ID, &q.Monster4ID, &q.Monster5ID};
        int* levels[] = {&q.Level1, &q.Level2, &q.Level3, &q.Level4, &q.Level5};
        int* stars_[] = {&q.Stars1, &q.Stars2, &q.Stars3, &q.Stars4, &q.Stars5};
        int* mps[] = {&q.MP1, &q.MP2, &q.MP3, &q.MP4, &q.MP5};
        int* moneys[] = {&q.MoneyReward1, &q.MoneyReward2, &q.MoneyReward3, &q.MoneyReward4, &q.MoneyReward5};
        *ids[slot - 1] = id;
        *levels[slot - 1] = level;
        *stars_[slot - 1] = stars;
        *mps[slot - 1] = mp;
        *moneys[slot - 1] = money;
    }
    // An Elite or Epic id of 0 means that the entry lacks that difficulty. Calling it again for
    // the same chapter and entry replaces the earlier row, which some data error cases use to
    // change a valid campaign.
    void Entry(int chapter, int entry, int id, int eid = 0, int epic = 0) {
        maps[chapter][entry] = LevelMapData{id, eid, epic, 0, 0};
    }
    // Indexes both levels of the table, so naming a level or round that was not built yet would
    // add an empty one.
    CombatConfigData& Row(int level, int round) { return rounds[level][round]; }

    WaveCompilation Compile() const { return CompileWaves(maps, levels, rounds); }
};

// Compiles and fails the test on a data error.
WaveTable Compiled(const Tables& t) {
    // On a data error the caller still gets a table, an empty one. EXPECT is used here because the
    // ASSERT macros return without a value and so cannot stand in a function that returns one.
    WaveCompilation c = t.Compile();
    EXPECT_TRUE(c.ok()) << c.error;
    // groups is a member of a local object, so a plain return would copy the whole table; the move
    // hands it over.
    return std::move(c.groups);
}

// Keeps the iteration order, so comparing the result with a vector checks the order of the waves
// as well as their numbers.
std::vector<int> Keys(const IntMap<Wave>& waves) {
    std::vector<int> k;
    for (const auto& [n, w] : waves) k.push_back(n);
    return k;
}

std::vector<int> GroupIds(const WaveTable& g) {
    std::vector<int> k;
    for (const auto& [id, group] : g) k.push_back(id);
    return k;
}

} // namespace

// A group closed by an entry with an Elite level takes the id eid - 10000, so 10002 gives group 2
// and 10003 gives group 3. The entry without one has eid 0, and 0 - 10000 gives -10000.
TEST(WaveCompiler, DifficultiesOnlyWhereTheirLevelIdsAreSet) {
    Tables t;
    t.Level(1, true, 2);
    t.Level(2, false, 2);
    t.Level(10002, true, 2);
    t.Level(3, true, 1);
    t.Level(10003, true, 2);
    t.Level(20003, true, 3);
    t.Entry(1, 1, 1, 0, 0);          // Normal only, its own KeyLevel closes it
    t.Entry(1, 2, 2, 10002, 0);      // Normal and Elite
    t.Entry(1, 3, 3, 10003, 20003);  // all three
    WaveTable g = Compiled(t);
    ASSERT_EQ(g.size(), 3u);

    // Lists the difficulty of each wave in wave order, and checks on the way that the monsters
    // carry the same difficulty as their wave.
    auto difficulties = [](const WaveGroup& group) {
        std::vector<int> d;
        for (const auto& [n, w] : group.Waves) {
            d.push_back(w.Difficulty);
            for (const WaveMonster& m : w.Monsters) EXPECT_EQ(m.Difficulty, w.Difficulty);
        }
        return d;
    };
    const WaveGroup* normalOnly = g.get(-10000);
    ASSERT_NE(normalOnly, nullptr) << "a key entry without Elite level gets id eid - 10000";
    EXPECT_EQ(difficulties(*normalOnly), (std::vector<int>{1, 1}));
    EXPECT_EQ(difficulties(g.at(2)), (std::vector<int>{1, 1, 2, 2}));
    EXPECT_EQ(difficulties(g.at(3)), (std::vector<int>{1, 2, 2, 3, 3, 3}));
    // Every round here has two monsters, and level 3 has 1 Normal, 2 Elite and 3 Epic rounds: 1 *
    // 2, 2 * 2 and 3 * 2. No boss position is set, so the boss count is 0.
    EXPECT_EQ(g.at(3).normalEnemyCount, 2);
    EXPECT_EQ(g.at(3).eliteEnemyCount, 4);
    EXPECT_EQ(g.at(3).epicEnemyCount, 6);
    EXPECT_EQ(g.at(3).bossEnemyCount, 0);
}

// The levels of an entry are processed as Normal, Elite, Epic, and the key flag of the last one
// present settles whether the entry closes its group. A key flag on an earlier difficulty has no
// effect.
TEST(WaveCompiler, OnlyTheLastDifficultyProcessedDecidesTheKey) {
    struct Case {
        const char* name;
        bool normalKey, eliteKey, epicKey;
        bool withEpic;
        bool closes;
    };
    // The last case sets the Epic key flag although the entry names no Epic level. Level 20001
    // then exists in the tables unreferenced, and its flag must not close the entry.
    const Case cases[] = {
        {"Epic not key, Normal and Elite key", true, true, false, true, false},
        {"Epic key, the others not", false, false, true, true, true},
        {"no Epic: Elite key decides", false, true, false, false, true},
        {"no Epic: Elite not key", true, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tables t;
        t.Level(1, c.normalKey);
        t.Level(10001, c.eliteKey);
        t.Level(20001, c.epicKey);
        t.Entry(1, 1, 1, 10001, c.withEpic ? 20001 : 0);
        // A closing entry after it, so that an open first entry is not a data error.
        t.Level(2, true);
        t.Level(10002, true);
        t.Entry(1, 2, 2, 10002);
        WaveTable g = Compiled(t);
        // If the first entry closes, it forms group 1 and the second forms group 2. If it stays
        // open, its waves go into the group of the second entry, so id 1 is absent and one group
        // is left.
        EXPECT_EQ(g.contains(1), c.closes);
        EXPECT_EQ(g.size(), c.closes ? 2u : 1u);
    }
}

// A group takes its id from the entry that closes it, so entries 1 to 4 become group 4. The wave
// numbers do not restart with the next group: group 5 begins at 13, right after wave 12.
TEST(WaveCompiler, NonKeyEntriesJoinTheNextKeyEntrysGroupAndWaveNumbersRunOn) {
    Tables t;
    // Group A: three non-key entries and a key entry, 3 waves each (12 waves); group B: 8 waves.
    for (int e = 1; e <= 4; ++e) {
        bool key = e == 4;
        // The monster count differs per entry, so a lost or doubled entry shows up in the Normal
        // total: 2 rounds of 1, 2, 3 and 4 monsters make 20.
        t.Level(e, key, 2, e);  // e grunts per round
        t.Level(10000 + e, key, 1, 1);
        t.Entry(1, e, e, 10000 + e);
    }
    t.Level(5, true, 4);
    t.Level(10005, true, 4);
    t.Entry(1, 5, 5, 10005);
    WaveTable g = Compiled(t);
    ASSERT_EQ(GroupIds(g), (std::vector<int>{4, 5}));

    const WaveGroup& a = g.at(4);
    std::vector<int> first(12), second(8);
    for (int i = 0; i < 12; ++i) first[static_cast<size_t>(i)] = i + 1;
    for (int i = 0; i < 8; ++i) second[static_cast<size_t>(i)] = 13 + i;
    EXPECT_EQ(Keys(a.Waves), first);
    EXPECT_EQ(Keys(g.at(5).Waves), second);
    // Entry order, and inside an entry Normal rounds then Elite rounds.
    std::vector<std::pair<int, int>> stageDifficulty;
    for (const auto& [n, w] : a.Waves) stageDifficulty.emplace_back(w.Stage, w.Difficulty);
    EXPECT_EQ(stageDifficulty, (std::vector<std::pair<int, int>>{
                                   {1, 1}, {1, 1}, {1, 2}, {2, 1}, {2, 1}, {2, 2},
                                   {3, 1}, {3, 1}, {3, 2}, {4, 1}, {4, 1}, {4, 2}}));
    EXPECT_EQ(a.normalEnemyCount, 2 * (1 + 2 + 3 + 4));
    EXPECT_EQ(a.eliteEnemyCount, 4);
    // The Stage of a group is its running number within the chapter, unlike the Stage of a wave,
    // which is the number of its map entry. Group 5 is therefore stage 2 although it is built from
    // entry 5.
    EXPECT_EQ(a.Stage, 1);
    EXPECT_EQ(g.at(5).Stage, 2);
    EXPECT_EQ(g.at(5).normalEnemyCount, 8);
}

// Most group fields come from the last difficulty processed in the closing entry, here Elite,
// while the cost comes from a Normal level. Each wave keeps the values of its own level.
TEST(WaveCompiler, GroupAndWaveFieldsComeFromTheRightLevels) {
    Tables t;
    LevelData& n1 = t.Level(1, false);
    n1.ExpReward = 7;
    LevelData& n2 = t.Level(2, true);
    n2.ExpReward = 9;
    n2.Heroexp = "hx";
    n2.HeroexpReward = 11;
    n2.MoneyReward = 13;
    n2.UnlockLevel = 15;
    LevelData& e2 = t.Level(10002, true);
    e2.ExpReward = 99;  // Elite costs are never the stage's cost
    e2.LevelName = "elite.name";
    e2.description = "elite.desc";
    e2.Heroexp = "ehx";
    e2.HeroexpReward = 21;
    e2.MoneyReward = 23;
    e2.UnlockLevel = 25;
    t.Entry(1, 1, 1);
    t.Entry(1, 2, 2, 10002);
    // Chapter 2: its only Normal level has no rounds, so the chapter cost stays 0.
    t.Level(3, true, 0);
    t.levels[3].ExpReward = 30;
    t.Level(10003, true);
    t.Entry(2, 1, 3, 10003);

    WaveTable g = Compiled(t);
    const WaveGroup& a = g.at(2);
    EXPECT_EQ(a.ID, 2);
    EXPECT_EQ(a.Chapter, 1);
    EXPECT_EQ(a.Name, "elite.name");
    EXPECT_EQ(a.Description, "elite.desc");
    // Takes the 9 of the closing entry's Normal level: not the 7 of the first entry, not their sum
    // of 16, and not the Elite 99.
    EXPECT_EQ(a.ExpReward, 9);
    EXPECT_EQ(a.Heroexp, "ehx");
    EXPECT_EQ(a.HeroexpReward, 21);
    EXPECT_EQ(a.MoneyReward, 23);
    EXPECT_EQ(a.UnlockLevel, 25);
    // The picture belongs to the waves; the group leaves its own field empty even though the
    // rounds have one.
    EXPECT_TRUE(a.BackgroundPic.empty());
    // The Normal level costs 30 but has no rounds, so nothing sets the cost. The 0 also shows that
    // the 9 of chapter 1 is not carried over.
    EXPECT_EQ(g.at(3).ExpReward, 0);
    EXPECT_EQ(g.at(3).Waves.size(), 1u) << "an empty round table yields no waves and no error";

    const Wave& w = a.Waves.at(2);  // entry 2's Normal round
    EXPECT_EQ(w.Chapter, 1);
    EXPECT_EQ(w.Stage, 2);
    EXPECT_EQ(w.Round, 1);
    EXPECT_EQ(w.Name, "name.2");
    EXPECT_EQ(w.Description, "desc.2");
    EXPECT_EQ(w.BackgroundPic, "Backgrounds/bg_2");
    EXPECT_EQ(w.ExpReward, 9);
    EXPECT_EQ(w.Heroexp, "hx");
    EXPECT_EQ(w.HeroexpReward, 11);
    EXPECT_EQ(w.MoneyReward, 13);
    EXPECT_EQ(w.UnlockLevel, 15);
    EXPECT_EQ(a.Waves.at(3).Difficulty, 2);
    EXPECT_EQ(a.Waves.at(3).Name, "elite.name");
}

// The monsters follow the slot order, not their ids: 105, 112, 111. An empty slot leaves no gap in
// the list, so the filled slots 1, 4 and 5 end up at indexes 0, 1 and 2.
TEST(WaveCompiler, SlotsInOrderWithEmptySlotsSkipped) {
    Tables t;
    t.Level(1, true, 1, 0);
    t.Level(10001, true);
    CombatConfigData& q = t.Row(1, 1);
    Tables::SetSlot(q, 1, 105, 3, 2, 0, 4);
    // The level 9 on the two empty slots shows that the id alone decides whether a slot counts as
    // filled.
    Tables::SetSlot(q, 2, 0, 9);   // empty slot
    Tables::SetSlot(q, 3, -1, 9);  // negative id: empty too
    Tables::SetSlot(q, 4, 112, 7, 3, 200, 0);
    Tables::SetSlot(q, 5, 111, 8, 1, 5, 6);
    // Hero experience is a value of the level, not of the slot, so the three monsters below are
    // all expected to carry 10.
    t.levels[1].HeroexpReward = 10;
    t.Entry(1, 1, 1, 10001);
    WaveTable g = Compiled(t);
    const std::vector<WaveMonster>& ms = g.at(1).Waves.at(1).Monsters;
    ASSERT_EQ(ms.size(), 3u);
    struct Expect {
        int id, level, stars, mp, money;
    };
    const Expect expected[] = {{105, 3, 2, 0, 4}, {112, 7, 3, 200, 0}, {111, 8, 1, 5, 6}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ms[i].ID, expected[i].id);
        EXPECT_EQ(ms[i].Level, expected[i].level);
        EXPECT_EQ(ms[i].Stars, expected[i].stars);
        EXPECT_EQ(ms[i].MP, expected[i].mp);
        EXPECT_EQ(ms[i].MoneyReward, expected[i].money);
        EXPECT_EQ(ms[i].HeroExpReward, 10);
        EXPECT_FALSE(ms[i].isBoss);
    }
    EXPECT_EQ(g.at(1).normalEnemyCount, 3);
}

// The boss position names a slot of the row, not an index in the list of monsters made. If that
// slot is empty the round has no boss, and the role does not move to another monster.
TEST(WaveCompiler, BossOnlyAtTheFirstBossPositionOnAFilledSlot) {
    struct Case {
        const char* name;
        std::vector<int> position;
        bool slot3Filled;
        std::vector<bool> bosses;  // per monster made
    };
    const Case cases[] = {
        {"no position", {}, true, {false, false, false}},
        {"slot 3", {3}, true, {false, false, true}},
        {"slot 3 empty", {3}, false, {false, false}},
        {"only the first element counts", {2, 3}, true, {false, true, false}},
        {"position beyond the slots", {6}, true, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tables t;
        t.Level(1, true, 1, 3);
        t.Level(10001, true);
        CombatConfigData& q = t.Row(1, 1);
        q.BossPosition = c.position;
        if (!c.slot3Filled) q.Monster3ID = 0;
        t.Entry(1, 1, 1, 10001);
        WaveTable g = Compiled(t);
        std::vector<bool> bosses;
        for (const WaveMonster& m : g.at(1).Waves.at(1).Monsters) bosses.push_back(m.isBoss);
        EXPECT_EQ(bosses, c.bosses);
    }
}

// Percentages become factors by dividing by 100, and values of 0 or below fall back to 1, or to
// 1.2 for the boss size. The boss factors multiply the ordinary ones: in "all set", HP is 200% *
// 300% = 6 and damage is 50% * 120% = 0.6.
TEST(WaveCompiler, FactorsFromPercentagesWithDefaults) {
    struct Case {
        const char* name;
        int monsterHp, monsterDps, bossSize, bossHp, bossDps;
        float grunt[3];  // scale, hp, dps
        float boss[3];
    };
    const Case cases[] = {
        {"all zero", 0, 0, 0, 0, 0, {1.f, 1.f, 1.f}, {1.2f, 1.f, 1.f}},
        {"negative counts as unset", -5, -1, -3, 0, -7, {1.f, 1.f, 1.f}, {1.2f, 1.f, 1.f}},
        {"elite rows", 150, 150, 0, 200, 0, {1.f, 1.5f, 1.5f}, {1.2f, 3.f, 1.5f}},
        {"all set", 200, 50, 150, 300, 120, {1.f, 2.f, 0.5f}, {1.5f, 6.f, 0.6f}},
        {"one percent", 1, 1, 1, 1, 1, {1.f, 0.01f, 0.01f}, {0.01f, 0.01f * 1.f / 100.f, 0.01f * 1.f / 100.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tables t;
        t.Level(1, true, 1, 2);
        t.Level(10001, true);
        CombatConfigData& q = t.Row(1, 1);
        // Puts an ordinary monster and a boss in the same row, so both sets of factors are checked
        // against the same percentages. The boss size must leave the ordinary monster at scale 1.
        q.BossPosition = {2};
        q.MonsterHPPct = c.monsterHp;
        q.MonsterDPSPct = c.monsterDps;
        q.BOSSSIZEPct = c.bossSize;
        q.BossHPPct = c.bossHp;
        q.BossDPSPct = c.bossDps;
        t.Entry(1, 1, 1, 10001);
        WaveTable g = Compiled(t);
        const auto& ms = g.at(1).Waves.at(1).Monsters;
        ASSERT_EQ(ms.size(), 2u);
        const WaveMonster& grunt = ms[0];
        const WaveMonster& boss = ms[1];
        EXPECT_FLOAT_EQ(grunt.Scale, c.grunt[0]);
        EXPECT_FLOAT_EQ(grunt.HPFactor, c.grunt[1]);
        EXPECT_FLOAT_EQ(grunt.DmgPerSecFactor, c.grunt[2]);
        EXPECT_TRUE(boss.isBoss);
        EXPECT_FLOAT_EQ(boss.Scale, c.boss[0]);
        EXPECT_FLOAT_EQ(boss.HPFactor, c.boss[1]);
        EXPECT_FLOAT_EQ(boss.DmgPerSecFactor, c.boss[2]);
    }
}

// Drops come in a fixed order: gold, hero experience, then the boss reward. Difficulty picks the
// kind of the boss reward and the chapter its amount, with 1 for chapters 1 and 2, 2 for chapter 3
// and 3 for chapter 7. Gold or experience of 0 adds no entry at all.
TEST(WaveCompiler, DropsInOrderWithBossRewardByDifficultyAndChapter) {
    struct Case {
        const char* name;
        int chapter, difficulty;  // the boss is looked at in this difficulty
        int money, heroExp;
        std::vector<Reward> bossRewards;
    };
    using RT = REWARD_TYPE;
    const Case cases[] = {
        {"Normal chapter 2: runes, 1", 2, 1, 5, 10,
         {{RT::REWARD_TYPE_GOLD, 0, 5}, {RT::REWARD_TYPE_AVATAR, 1, 10}, {RT::REWARD_TYPE_MERCURY, 1, 1}}},
        {"Elite chapter 7: gems, 3", 7, 2, 5, 10,
         {{RT::REWARD_TYPE_GOLD, 0, 5}, {RT::REWARD_TYPE_AVATAR, 1, 10}, {RT::REWARD_TYPE_DIAMOND, 1, 3}}},
        {"Epic chapter 7: chest, 3", 7, 3, 5, 10,
         {{RT::REWARD_TYPE_GOLD, 0, 5}, {RT::REWARD_TYPE_AVATAR, 1, 10}, {RT::REWARD_TYPE_CHEST, 1, 3}}},
        {"chapter 3 gives 2", 3, 1, 0, 0, {{RT::REWARD_TYPE_MERCURY, 1, 2}}},
        {"no gold without money", 1, 1, 0, 4, {{RT::REWARD_TYPE_AVATAR, 1, 4}, {RT::REWARD_TYPE_MERCURY, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tables t;
        const int ids[] = {1, 10001, 20001};
        // The three levels get the same money and experience, so only the difficulty can account
        // for a different boss reward.
        for (int d = 1; d <= 3; ++d) {
            t.Level(ids[d - 1], true, 1, 2);
            t.levels[ids[d - 1]].HeroexpReward = c.heroExp;
            CombatConfigData& q = t.Row(ids[d - 1], 1);
            q.BossPosition = {2};
            q.MoneyReward1 = c.money;
            q.MoneyReward2 = c.money;
        }
        t.Entry(c.chapter, 1, 1, 10001, 20001);
        WaveTable g = Compiled(t);
        // Each level has one round, so exactly one wave matches the difficulty. The pointer refers
        // into the compiled table, which lives until the end of this loop pass.
        const Wave* w = nullptr;
        for (const auto& [n, wave] : g.at(1).Waves)
            if (wave.Difficulty == c.difficulty) w = &wave;
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->Monsters.size(), 2u);
        EXPECT_EQ(w->Monsters[1].Rewards, c.bossRewards);
        // The ordinary monster has the same drops without the boss reward.
        std::vector<Reward> grunt(c.bossRewards.begin(), c.bossRewards.end() - 1);
        EXPECT_EQ(w->Monsters[0].Rewards, grunt);
    }
}

TEST(WaveCompiler, StageNumbersRestartWithEveryChapterAndFileOrderIsKept) {
    Tables t;
    // Chapters in file order 3, 1, 2; entries of chapter 1 in file order 5, 2.
    auto stage = [&](int chapter, int entry, int id) {
        // Both levels are key levels, so each entry closes a group of its own, whose id equals the
        // Normal id.
        t.Level(id, true);
        t.Level(10000 + id, true);
        t.Entry(chapter, entry, id, 10000 + id);
    };
    stage(3, 1, 7);
    stage(3, 2, 8);
    stage(1, 5, 1);
    stage(1, 2, 2);
    stage(2, 1, 4);
    WaveTable g = Compiled(t);
    EXPECT_EQ(GroupIds(g), (std::vector<int>{7, 8, 1, 2, 4}));
    std::vector<std::pair<int, int>> chapterStage;
    for (const auto& [id, group] : g) chapterStage.emplace_back(group.Chapter, group.Stage);
    EXPECT_EQ(chapterStage, (std::vector<std::pair<int, int>>{{3, 1}, {3, 2}, {1, 1}, {1, 2}, {2, 1}}));
    // Wave Stage is the map entry's own number.
    EXPECT_EQ(g.at(1).Waves.begin()->second.Stage, 5);
    EXPECT_EQ(g.at(2).Waves.begin()->second.Stage, 2);
}

// Starts each case from a valid campaign of two chapters and damages chapter 2 only. Chapter 1
// would still compile by itself, so the empty result shows that an error discards the groups of
// the whole campaign.
TEST(WaveCompiler, DataErrorsNameChapterEntryAndId) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing and work on the
        // tables passed in.
        void (*breakIt)(Tables&);
        const char* message;
    };
    const Case cases[] = {
        {"Normal level missing in Levels", [](Tables& t) { t.levels.erase(3); },
         "Wave compilation: chapter 2 entry 1: Normal level 3 missing in Levels"},
        {"Elite level without rounds", [](Tables& t) { t.rounds.erase(10003); },
         "Wave compilation: chapter 2 entry 1: Elite level 10003 missing in CombatConfig"},
        {"Epic level missing in both", [](Tables& t) {
             t.Entry(2, 1, 3, 10003, 20003);
         },
         "Wave compilation: chapter 2 entry 1: Epic level 20003 missing in Levels and CombatConfig"},
        {"chapter ends without a key level", [](Tables& t) {
             t.Level(4, false);
             t.Entry(2, 2, 4);
         },
         "Wave compilation: chapter 2 ends without a key level (entries 2 belong to no stage)"},
        {"two open entries at the end", [](Tables& t) {
             t.Level(4, false);
             t.Level(5, false);
             t.Entry(2, 2, 4);
             // The message gives the first and last open entry by their own numbers, not a count:
             // entries 2 and 7 read as "2 to 7" although nothing lies between them.
             t.Entry(2, 7, 5);
         },
         "Wave compilation: chapter 2 ends without a key level (entries 2 to 7 belong to no stage)"},
        {"duplicate stage id", [](Tables& t) {
             t.Level(4, true);
             // Elite 10003 gives the id 10003 - 10000 = 3, which entry 1 of this chapter has
             // already taken. The different Normal level does not matter.
             t.Entry(2, 2, 4, 10003);
         },
         "Wave compilation: chapter 2 entry 2: duplicate stage id 3"},
        {"two Normal-only key entries collide", [](Tables& t) {
             // Replaces entry 1 by one without Elite. Both entries then compute 0 - 10000, so a
             // campaign can hold one such closing entry at most.
             t.Entry(2, 1, 3);
             t.Level(4, true);
             t.Entry(2, 2, 4);
         },
         "Wave compilation: chapter 2 entry 2: duplicate stage id -10000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tables t;
        t.Level(1, true);
        t.Level(10001, true);
        t.Entry(1, 1, 1, 10001);
        t.Level(3, true);
        t.Level(10003, true);
        t.Entry(2, 1, 3, 10003);
        // Proves the starting campaign valid, so that the error below can come only from the
        // change made by the case.
        ASSERT_TRUE(t.Compile().ok());
        c.breakIt(t);
        WaveCompilation r = t.Compile();
        EXPECT_EQ(r.error, c.message);
        EXPECT_TRUE(r.groups.empty());
    }
}

// LoadWaves takes its three input tables from the manager and stores the result there as
// Data/Waves. It returns nothing on success and the error text on failure.
TEST(WaveCompiler, LoadWavesReplacesTheTableOnlyWhenTheDataCompiles) {
    DataManager dm;
    Tables t;
    t.Level(1, true);
    t.Level(10001, true);
    t.Entry(1, 1, 1, 10001);
    dm.SetLevelMaps(t.maps);
    dm.SetLevels(t.levels);
    dm.SetCombatConfigs(t.rounds);
    EXPECT_EQ(LoadWaves(dm), std::nullopt);
    ASSERT_TRUE(dm.IsLoaded("Data/Waves"));
    EXPECT_EQ(GroupIds(dm.Waves()), std::vector<int>{1});

    t.Entry(1, 2, 2, 10002);  // levels 2 and 10002 do not exist
    dm.SetLevelMaps(t.maps);
    auto error = LoadWaves(dm);
    ASSERT_TRUE(error.has_value());
    // Both levels of the entry are missing; the message names the Normal one because it is checked
    // first.
    EXPECT_NE(error->find("chapter 1 entry 2: Normal level 2 missing"), std::string::npos) << *error;
    EXPECT_EQ(GroupIds(dm.Waves()), std::vector<int>{1}) << "a failed compilation keeps the old plans";
}

// The boot hook takes no arguments and works on the shared DataManager instance, so the tables
// have to be set there and not on a local manager.
TEST(WaveCompiler, InstalledOnTheBootItReportsTheDataError) {
    // Cleared first so that the check after the install shows that InstallWaveCompiler itself set
    // the hook.
    InitGameData::loadWaves = nullptr;
    InstallWaveCompiler();
    ASSERT_TRUE(InitGameData::loadWaves);
    DataManager& dm = DataManager::Instance();
    Tables t;
    t.Level(1, false);
    t.Entry(4, 1, 1);
    dm.SetLevelMaps(t.maps);
    dm.SetLevels(t.levels);
    dm.SetCombatConfigs(t.rounds);
    auto error = InitGameData::loadWaves();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, "Wave compilation: chapter 4 ends without a key level (entries 1 belong to no stage)");
    t.levels[1].KeyLevel = true;
    dm.SetLevels(t.levels);
    EXPECT_EQ(InitGameData::loadWaves(), std::nullopt);
    EXPECT_EQ(dm.Waves().size(), 1u);
    // The hook is static and outlives this test; clearing it keeps the compiler out of later tests
    // in the same process.
    InitGameData::loadWaves = nullptr;
}

// ---- the shipped content ---------------------------------------------------------------------

namespace {

// Loads the three input tables of the compiler from the staged resources into the given manager. A
// file that cannot be opened fails the test but does not stop it, and the table is then loaded
// from an empty buffer.
DataManager& ShippedTables(DataManager& dm) {
    for (const char* table : {"Data/LevelMap", "Data/Levels", "Data/CombatConfig"}) {
        fs::path file = fs::path(WG_STAGED_RESOURCES) / (std::string(table) + ".bytes");
        std::ifstream in(file, std::ios::binary);
        EXPECT_TRUE(in) << file;
        std::ostringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        dm.LoadTable(table, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    return dm;
}

} // namespace

TEST(WaveCompilerContent, ShippedTablesCompileTo43StagesWithMatchingCounts) {
    DataManager dm;
    ShippedTables(dm);
    WaveCompilation c = CompileWaves(dm.LevelMaps(), dm.Levels(), dm.CombatConfigs());
    ASSERT_TRUE(c.ok()) << c.error;
    ASSERT_EQ(c.groups.size(), 43u);
    int expectedId = 1, total = 0;
    for (const auto& [id, g] : c.groups) {
        SCOPED_TRACE("group " + std::to_string(id));
        EXPECT_EQ(id, expectedId++) << "group ids run 1..43 in map order";
        // Indexed directly by difficulty 1..3, with element 0 unused. The two range assertions in
        // the loop have to run before the arrays are touched.
        int counted[4] = {};
        int bosses[4] = {};
        for (const auto& [n, w] : g.Waves)
            for (const WaveMonster& m : w.Monsters) {
                ASSERT_GE(m.Difficulty, 1);
                ASSERT_LE(m.Difficulty, 3);
                ++counted[m.Difficulty];
                bosses[m.Difficulty] += m.isBoss;
                ++total;
            }
        EXPECT_EQ(g.normalEnemyCount, counted[1]);
        EXPECT_EQ(g.eliteEnemyCount, counted[2]);
        EXPECT_EQ(g.epicEnemyCount, counted[3]);
        EXPECT_GE(g.normalEnemyCount, 1);
        EXPECT_GE(g.eliteEnemyCount, 1);
        // Compares two conditions, so it fails in both directions: Epic monsters in an earlier
        // group, or none in groups 42 and 43.
        EXPECT_EQ(g.epicEnemyCount >= 1, id >= 42) << "Epic rounds only in chapter 7";
        EXPECT_GE(bosses[1], 1);
        EXPECT_GE(bosses[2], 1);
        EXPECT_GE(g.Waves.size(), 4u);
        EXPECT_EQ(g.Chapter > 6, id >= 42);
        EXPECT_GE(g.ExpReward, 6);
        EXPECT_LE(g.ExpReward, 60);
    }
    EXPECT_EQ(c.monstersMade, total);
    EXPECT_EQ(c.groups.at(2).Waves.size(), 2u + 2u + 4u) << "group 2 holds the waves of entries 2 and 3";
    EXPECT_EQ(c.groups.at(42).Stage, 1);
    EXPECT_EQ(c.groups.at(43).Stage, 2);
}

// Runs the tables tool as a separate process and compares its JSON with a compilation done here
// from the same files.
TEST(WaveCompilerContent, ToolPrintsTheSamePlans) {
    // Error output is merged into the pipe so that a failed run shows its message in the assertion
    // text.
    std::string cmd = std::string(WG_BINARY_DIR) + "/waveguard-tables waves " + WG_STAGED_RESOURCES + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // The output was read to its end before this, so the tool cannot hang on a full pipe. A status
    // of 0 means that it exited normally with code 0.
    ASSERT_EQ(pclose(p), 0) << out.substr(0, 500);
    // The last argument turns exceptions off; invalid JSON comes back as a discarded value, which
    // the next line checks.
    eng::Json doc = eng::Json::parse(out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << out.substr(0, 500);

    DataManager dm;
    ShippedTables(dm);
    WaveCompilation c = CompileWaves(dm.LevelMaps(), dm.Levels(), dm.CombatConfigs());
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(doc["groups"], 43);
    EXPECT_EQ(doc["waves"], c.wavesMade);
    EXPECT_EQ(doc["enemies"], c.monstersMade);
    for (const auto& [id, g] : c.groups) {
        const eng::Json& gj = doc["data"][std::to_string(id)];
        EXPECT_EQ(gj["normalEnemyCount"], g.normalEnemyCount);
        EXPECT_EQ(gj["counted"]["Normal"]["enemies"], g.normalEnemyCount);
        EXPECT_EQ(gj["counted"]["Elite"]["enemies"], g.eliteEnemyCount);
        EXPECT_EQ(gj["counted"]["Epic"]["enemies"], g.epicEnemyCount);
        EXPECT_EQ(gj["waves"].contains("Epic"), id >= 42);
    }
    const eng::Json& boss = doc["data"]["42"]["waves"]["Epic"].back()["Monsters"];
    // The loop below checks nothing if the last Epic wave has no boss. The flag turns that case
    // into a failure.
    bool sawChest = false;
    for (const auto& m : boss)
        if (m["isBoss"] == true)
            for (const auto& r : m["Rewards"]) sawChest |= r["kind"] == "chest" && r["amount"] == 3;
    EXPECT_TRUE(sawChest) << "the chapter 7 Epic boss drops a chest of 3";
}

TEST(WaveCompilerContent, ToolReportsDataErrorsAndMissingTablesWithExitCode1) {
    // Returns the exit code of the tool, or -1 if it did not exit normally, so a crash cannot pass
    // for the expected code 1.
    auto run = [](const std::string& args, std::string& out) {
        std::string cmd = std::string(WG_BINARY_DIR) + "/waveguard-tables waves " + args + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        EXPECT_NE(p, nullptr);
        out.clear();
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        int status = pclose(p);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string out;
    // A missing table and a data error both give exit code 1, so the message text has to tell them
    // apart.
    EXPECT_EQ(run("/no/such/folder", out), 1);
    EXPECT_NE(out.find("cannot read"), std::string::npos) << out;

    // Built tables whose chapter 1 names an Elite level that does not exist.
    Tables t;
    t.Level(1, true);
    t.Entry(1, 1, 1, 10001);
    fs::path dir = fs::path(testing::TempDir()) / "waves-tool-broken";
    fs::create_directories(dir / "Data");
    // The stream is closed when the lambda returns, so the bytes are on file before the tool
    // starts. Binary mode keeps them unchanged.
    auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream o(dir / "Data" / name, std::ios::binary);
        o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write("LevelMap.bytes", EncodeTable(t.maps));
    write("Levels.bytes", EncodeTable(t.levels));
    write("CombatConfig.bytes", EncodeTable(t.rounds));
    EXPECT_EQ(run(dir.string(), out), 1);
    EXPECT_NE(out.find("Wave compilation: chapter 1 entry 1: Elite level 10001 missing in Levels and CombatConfig"),
              std::string::npos)
        << out;
}

// Computing the group id subtracts 10000 from the Elite id, which for the lowest 32-bit value
// would leave the range of int. The compiler has to report this instead of doing the subtraction.
TEST(WaveCompiler, AnEliteIdAtTheBottomOfTheRangeIsAnErrorNotAnOverflow) {
    Tables t;
    const int lowest = std::numeric_limits<std::int32_t>::min();
    t.Level(1, true);
    // The level exists with a round, so the error can come only from the id and not from missing
    // data.
    t.Level(lowest, true);
    t.Entry(1, 1, 1, lowest);
    WaveCompilation c = t.Compile();
    EXPECT_FALSE(c.ok());
    EXPECT_NE(c.error.find("Elite level id -2147483648 gives no stage id"), std::string::npos) << c.error;
    // The highest id that still has one compiles.
    Tables fits;
    fits.Level(1, true);
    // The id is -2147473648, and subtracting 10000 gives exactly -2147483648, the lowest group id
    // that can be stored.
    fits.Level(lowest + 10000, true);
    fits.Entry(1, 1, 1, lowest + 10000);
    WaveCompilation ok = fits.Compile();
    EXPECT_TRUE(ok.ok()) << ok.error;
    EXPECT_NE(ok.groups.get(lowest), nullptr);
}
