// A stage played on the sandbox field from the command line: the summary's battle entry, and the
// refusal of a stage that does not exist.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "engine/serial/Json.h"

namespace {

using wgtest::RunGame;
using wgtest::Slurp;

} // namespace

TEST(StageRun, SummaryReportsTheBattleOfTheChosenStage) {
    const std::string dir = wgtest::TempDir("stage-run");
    // The first wave comes after a 5 s countdown: 30 frames only show the stage starting.
    wgtest::RunResult r = RunGame("--headless --sandbox 46 --stage 3 --difficulty Elite --frames 30 --user-dir " + dir +
                       "/u --summary " + dir + "/s.json");
    ASSERT_EQ(r.code, 0) << r.output;
    const eng::Json s = eng::Json::parse(Slurp(dir + "/s.json"));
    ASSERT_TRUE(s.contains("battles")) << s.dump();
    ASSERT_EQ(s["battles"].size(), 1u);
    const eng::Json& b = s["battles"][0];
    EXPECT_EQ(b["stage"], 3);
    EXPECT_EQ(b["difficulty"], "elite");
    EXPECT_FALSE(b.contains("result")) << "undecided";
    EXPECT_EQ(b["enemies_spawned"], 0);
    EXPECT_EQ(b["stages_cleared"], 0);
    EXPECT_NEAR(b["game_seconds"].get<double>(), 0.5, 0.05);
}

TEST(StageRun, UnknownStageOrDifficultyIsRefused) {
    const std::string dir = wgtest::TempDir("stage-run-bad");
    wgtest::RunResult r = RunGame("--headless --sandbox 46 --stage 400 --frames 5 --user-dir " + dir + "/u");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.output.find("no stage 400"), std::string::npos) << r.output;
    r = RunGame("--headless --sandbox 46 --stage 1 --difficulty hardest --frames 5 --user-dir " + dir + "/u");
    EXPECT_EQ(r.code, 2) << r.output;
    r = RunGame("--headless --stage 1 --frames 5 --user-dir " + dir + "/u");
    EXPECT_EQ(r.code, 2) << "a stage needs the sandbox: " << r.output;
}

TEST(StageRun, AWonChapterEndsTheRunThoughItsResultScreenStopsGameTime) {
    // Stage 7 is chapter 1's last: winning it shows the chapter's result, which stops game time.
    // The run still ends two real seconds later, long before the frame limit.
    const std::string dir = wgtest::TempDir("stage-run-won");
    wgtest::RunResult r = RunGame("--headless --no-draw --sandbox 46 --stage 7 --seed 1 --frames 20000 --user-dir " + dir +
                                  "/u --summary " + dir + "/s.json");
    ASSERT_EQ(r.code, 0) << r.output;
    const eng::Json s = eng::Json::parse(Slurp(dir + "/s.json"));
    ASSERT_EQ(s["battles"].size(), 1u) << s.dump();
    ASSERT_EQ(s["battles"][0]["result"], "won") << "this seed wins the stage; the check below needs a win";
    EXPECT_LT(s["frames"].get<int>(), 6000) << "the run ended by itself after the win";
}
