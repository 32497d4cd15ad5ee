// The game playing itself from a new account: it wins stages, credits their loot, unlocks the
// next ones and leaves a save that holds what the summary reports; the same seed gives the same
// run.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/serial/Json.h"

namespace {

using wgtest::RunGame;
using wgtest::Slurp;

eng::Json WithoutWallFigures(eng::Json s) {
    for (auto it = s.begin(); it != s.end();) it = it.key().rfind("wall", 0) == 0 ? s.erase(it) : std::next(it);
    return s;
}

TEST(Autoplay, NewAccountProgressesAndTheSaveHoldsWhatTheSummarySays) {
    const std::string dir = wgtest::TempDir("autoplay");
    eng::Json runs[2];
    for (int i = 0; i < 2; ++i) {
        const std::string user = dir + "/u" + std::to_string(i);
        const std::string summary = dir + "/s" + std::to_string(i) + ".json";
        wgtest::RunResult r = RunGame("--headless --no-draw --autoplay --battles 3 --seed 5 --frames 60000 --user-dir " + user +
                                      " --summary " + summary);
        ASSERT_EQ(r.code, 0) << r.output;
        runs[i] = eng::Json::parse(Slurp(summary));
    }
    const eng::Json& s = runs[0];
    ASSERT_EQ(s["battles"].size(), 3u) << s.dump(1);
    int kills = 0, gold = 0;
    for (const eng::Json& b : s["battles"]) {
        EXPECT_TRUE(b["result"] == "won" || b["result"] == "lost");
        EXPECT_EQ(b["difficulty"], "normal");
        EXPECT_GT(b["game_seconds"].get<double>(), 5.0);
        kills += b["kills"].get<int>();
        if (b["rewards"].contains("gold")) gold += b["rewards"]["gold"].get<int>();
        // Every battle ends with the same pooled objects at rest, and the scene does not grow from
        // one battle to the next (the background's tiles follow the camera and are counted apart).
        EXPECT_EQ(b["pooled_after"], s["battles"][0]["pooled_after"]);
        EXPECT_EQ(b["objects_after"].get<int>() - b["background_tiles_after"].get<int>(),
                  s["battles"][0]["objects_after"].get<int>() - s["battles"][0]["background_tiles_after"].get<int>());
    }
    EXPECT_EQ(s["battles"][0]["stage"], 1);
    EXPECT_GT(kills, 0);
    const eng::Json& account = s["account"];
    EXPECT_GE(account["progress"]["normal"].get<int>(), 1) << "the first stages are won";
    EXPECT_EQ(account["gold"].get<int>(), gold - s["gold_spent"].get<int>()) << "the loot reached the account";

    // The save file says the same.
    wgtest::RunResult dump = wgtest::RunCommand(std::string(WG_BINARY_DIR) + "/waveguard-save dump --user-dir " + dir + "/u0");
    ASSERT_EQ(dump.code, 0) << dump.output;
    const eng::Json saved = eng::Json::parse(dump.output)["data"];
    EXPECT_EQ(saved["money"], account["gold"]);
    EXPECT_EQ(saved["gem"], account["gems"]);
    EXPECT_EQ(saved["vitality"]["current"], account["bread"]);
    EXPECT_EQ(saved["userStage"]["normalStageStars"].size(), account["progress"]["normal"].get<std::size_t>());
    EXPECT_EQ(saved["heroes"][0]["exp"], account["heroes"][0]["exp"]);
    EXPECT_EQ(saved["heroes"][0]["level"], account["heroes"][0]["level"]);

    EXPECT_EQ(WithoutWallFigures(runs[0]), WithoutWallFigures(runs[1])) << "the same seed plays the same game";
}

TEST(Autoplay, BattlesNeedAutoplay) {
    const std::string dir = wgtest::TempDir("autoplay-bad");
    EXPECT_EQ(RunGame("--headless --battles 2 --frames 5 --user-dir " + dir).code, 2);
    EXPECT_EQ(RunGame("--headless --autoplay --sandbox 46 --frames 5 --user-dir " + dir).code, 2);
}

} // namespace
