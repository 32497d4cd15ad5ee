// The stage the next battle plays, from the stored choice and the progress lists: the frontier of
// each difficulty (Epic counting from group 42), a stored stage beyond the frontier, a difficulty
// never chosen, a finished difficulty, a gap in the stages, and the star lists growing.
#include <gtest/gtest.h>

#include "battle/StageProgress.h"

namespace {

using namespace wg;

// Keys each group by its own ID and leaves its other fields at their defaults, so the tests turn
// on which IDs exist. A repeated ID would overwrite its earlier entry.
WaveTable Groups(std::initializer_list<int> ids) {
    WaveTable t;
    for (int id : ids) {
        WaveGroup g;
        g.ID = id;
        t[id] = g;
    }
    return t;
}

// The length of a list is the number of cleared stages and each entry is one star value:
// Progress(5, 0, 0) means Normal 1 to 5 are cleared and 6 is next. Counts must not be negative,
// since the cast to size_t would turn them into huge lengths.
Server::UserStage Progress(int normal, int elite, int epic) {
    Server::UserStage s;
    s.normalStageStars = std::vector<std::uint32_t>(static_cast<std::size_t>(normal), 1);
    s.eliteStageStars = std::vector<std::uint32_t>(static_cast<std::size_t>(elite), 1);
    s.epicStageStars = std::vector<std::uint32_t>(static_cast<std::size_t>(epic), 1);
    return s;
}

TEST(StageProgress, ChoosesAPlayableStageFromEveryStoredChoice) {
    const WaveTable full = Groups({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 42, 43});
    // Stage 5 is absent, so both a stored 5 and a frontier of 5 (four clears) have to come down to
    // 4 instead of going on to 6.
    const WaveTable gap = Groups({1, 2, 3, 4, 6, 7});
    // With no group from 42 up, Epic has nothing to offer; the choice then comes from the Normal
    // frontier, 2 clears giving stage 3, and the returned difficulty changes to 1 as well.
    const WaveTable noEpic = Groups({1, 2, 3});
    struct Case {
        const char* name;
        int stage, difficulty;
        Server::UserStage progress;
        // Null stands for a table without groups; the loop below puts an empty one in its place.
        const WaveTable* waves;
        StageChoice expected;
    } cases[] = {
        {"new account", 0, 0, Progress(0, 0, 0), &full, {1, 1}},
        {"the next unplayed Normal stage", 0, 1, Progress(5, 0, 0), &full, {6, 1}},
        {"a cleared stage chosen again is replayed", 3, 1, Progress(5, 0, 0), &full, {3, 1}},
        {"a stored stage beyond the progress", 9, 1, Progress(5, 0, 0), &full, {6, 1}},
        {"a stage below 1", -4, 1, Progress(5, 0, 0), &full, {6, 1}},
        {"Elite keeps its own list", 0, 2, Progress(9, 2, 0), &full, {3, 2}},
        {"Epic counts from group 42", 0, 3, Progress(9, 0, 0), &full, {42, 3}},
        {"Epic after one clear", 0, 3, Progress(9, 0, 1), &full, {43, 3}},
        {"every Epic stage cleared replays the last", 0, 3, Progress(9, 0, 2), &full, {43, 3}},
        {"every Normal stage cleared replays the last", 0, 1, Progress(60, 0, 0), &full, {43, 1}},
        {"a difficulty never chosen counts as Normal", 0, 0, Progress(5, 0, 0), &full, {6, 1}},
        {"an unknown difficulty counts as Normal", 2, 7, Progress(5, 0, 0), &full, {2, 1}},
        {"a stage in a gap falls back below it", 5, 1, Progress(6, 0, 0), &gap, {4, 1}},
        {"the frontier in a gap", 0, 1, Progress(4, 0, 0), &gap, {4, 1}},
        {"no Epic stage at all falls back to Normal", 0, 3, Progress(2, 0, 0), &noEpic, {3, 1}},
        {"no stage at all", 0, 1, Progress(0, 0, 0), nullptr, {0, 1}},
    };
    const WaveTable empty;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StageChoice got = StageProgress::Choose(c.stage, c.difficulty, &c.progress, c.waves ? *c.waves : empty);
        EXPECT_EQ(got.id, c.expected.id);
        EXPECT_EQ(got.difficulty, c.expected.difficulty);
    }
}

// With four Normal clears the frontier is 5, with one Elite clear it is 2, and with no Epic clear
// it is 42, the first Epic group.
TEST(StageProgress, FrontierAndStarsPerDifficulty) {
    Server::UserStage s = Progress(4, 1, 0);
    EXPECT_EQ(StageProgress::Frontier(&s, 1), 5);
    EXPECT_EQ(StageProgress::Frontier(&s, 2), 2);
    EXPECT_EQ(StageProgress::Frontier(&s, 3), 42);
    // An unknown difficulty has frontier 0 here, whereas Choose treats one as Normal.
    EXPECT_EQ(StageProgress::Frontier(&s, 4), 0);
    EXPECT_EQ(StageProgress::Frontier(nullptr, 1), 1) << "no progress record yet";
    // Each call adds one entry to the list of its difficulty, so Epic goes from 0 to 1 and Normal
    // from 4 to 5.
    StageProgress::AddStar(s, 3);
    StageProgress::AddStar(s, 1);
    StageProgress::AddStar(s, 5);  // no such difficulty: nothing
    EXPECT_EQ(StageProgress::Cleared(&s, 1), 5);
    EXPECT_EQ(StageProgress::Cleared(&s, 3), 1);
    // Resetting leaves no list at all, which is different from an empty one: it must count as zero
    // clears, and the next star must create it.
    s.eliteStageStars.reset();  // an old save without the list
    EXPECT_EQ(StageProgress::Cleared(&s, 2), 0);
    StageProgress::AddStar(s, 2);
    EXPECT_EQ(StageProgress::Cleared(&s, 2), 1);
}

} // namespace
